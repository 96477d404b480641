// IUnknown: the reference-counted base of the platform's object interfaces (the graphics device and its
// resources, the media graphs).
#pragma once

#include "platform/WinTypes.h"

using REFIID = const GUID&;

class IUnknown {
public:
    // S_OK with an added reference in *object, or E_NOINTERFACE with *object null. Objects that offer no
    // other interface keep this answer.
    virtual HRESULT QueryInterface(REFIID, void** object)
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    virtual ULONG AddRef() = 0;
    // Gives one reference back; the object is destroyed when the last one goes. Returns the count left.
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};
