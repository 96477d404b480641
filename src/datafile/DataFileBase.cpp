// DataFileBase: error and message lines, error texts, and the default bodies of the typed-file interface.
#include "datafile/DataFileBase.h"

#include <array>
#include <cstdarg>
#include <cstdio>

#include "log/TraceLog.h"

namespace {

// Formats an optional printf-style text into `out` (cut to its size).
void FormatText(std::array<char, 512>& out, const char* format, std::va_list args)
{
    // An absent format, or one that vsnprintf rejects with a negative result, leaves an empty
    // string, so Message can treat both as having no extra text.
    out[0] = '\0';
    if (format && std::vsnprintf(out.data(), out.size(), format, args) < 0) {
        out[0] = '\0';
    }
}

} // namespace

// Formats the extra text first, picks a sentence by `kind`, and joins the two into one log line.
// An unknown kind writes nothing at all.
void DataFileBase::Message(int kind, const char* format, ...)
{
    std::array<char, 512> extra{};
    std::va_list args;
    va_start(args, format);
    FormatText(extra, format, args);
    va_end(args);

    const char* text = nullptr;
    switch (kind) {
    case kOpeningToRead:
        text = "Msg : Otwierami plik do odczytu (%s %s)";
        break;
    case kOpeningToWrite:
        text = "Msg : Otwierami plik do zapisu (%s %s)";
        break;
    case kClosing:
        text = "Msg : Zamykam plik (%s %s)";
        break;
    default:
        return;
    }
    char message[512];
    // Each text chosen above has exactly two %s, filled with the file name and then the kind name;
    // a new text must keep that order. A long path is cut so that the line fits in 512 bytes with
    // its terminator.
    std::snprintf(message, sizeof message, text, fileName_.c_str(), kindName_);
    // An extra text of one character, such as "-", is dropped. Reading extra[1] is defined even
    // then, because a one-character text puts its terminator there.
    if (extra[0] != '\0' && extra[1] != '\0') {
        g_orvFileLog.Printf("%s %s", message, extra.data());
    } else {
        // The finished line goes in as an argument, not as the format, so a % in the file name is
        // printed as it is.
        g_orvFileLog.Printf("%s", message);
    }
}

// The code is stored before the line is written and handed back at the end, so a caller can
// record, log and return a failure in one statement, as the defaults below do.
int DataFileBase::Error(int code, const char* format, ...)
{
    lastError_ = code;
    if (format) {
        std::array<char, 512> param{};
        std::va_list args;
        va_start(args, format);
        FormatText(param, format, args);
        va_end(args);
        g_orvFileLog.Printf("ERROR: %s (%s: %s code param %s) position %d", ErrorText(code),
                            fileName_.c_str(), kindName_, param.data(), position_);
    } else {
        g_orvFileLog.Printf("ERROR: %s (%s: %s ) position %d", ErrorText(code), fileName_.c_str(), kindName_,
                            position_);
    }
    return code;
}

// Puts the text for any code into one static buffer, so the pointer stays valid after the call but
// its contents last only until the next one; two results cannot be used in the same Printf.
const char* DataFileBase::ErrorText(int code)
{
    static char text[256];
    const char* fixed = nullptr;
    switch (code) {
    case kNotImplemented:
        fixed = "Funkcja nie nadpisana w tyej kalsie.";
        break;
    case kCannotOpen:
        // systemError_ must be set before Error(kCannotOpen) is called, because the number is
        // formatted here, while the log line is being made.
        std::snprintf(text, sizeof text, "Can't open file.(System error code %d)", systemError_);
        return text;
    case kBadFormat:
        fixed = "Invalide file format.";
        break;
    case kNoFileVersion:
        fixed = "No file version.";
        break;
    case kNoDataVersion:
        fixed = "No data version.";
        break;
    case kEndOfFile:
        fixed = "End of file.";
        break;
    case kUnknownType:
        fixed = "Invalide data type.";
        break;
    case kWrongType:
        fixed = "Bad data type.";
        break;
    case kNotOpen:
        fixed = "Flie NOT open.";
        break;
    default:
        fixed = "Invalide error.";
        break;
    }
    std::snprintf(text, sizeof text, "%s", fixed);
    return text;
}

// Each default names its own line number in the error line, so a log tells which operation was missing.
int DataFileBase::Open(const char*, int)
{
    // Error is virtual, so an override in a subclass also receives the failures of these defaults.
    return Error(kNotImplemented, "line %d", 36);
}
char* DataFileBase::ReadIdentifier(char*, int)
{
    Error(kNotImplemented, "line %d", 41);
    return nullptr;
}
int DataFileBase::ReadEnd()
{
    // The result is 0 here, so the failure shows in LastError() and the log, not in the return
    // value.
    Error(kNotImplemented, "line %d", 42);
    return 0;
}
int DataFileBase::ReadBegin()
{
    Error(kNotImplemented, "line %d", 43);
    return 0;
}
float* DataFileBase::ReadFloat(float*, int)
{
    Error(kNotImplemented, "line %d", 44);
    return nullptr;
}
int* DataFileBase::ReadInt(int*, int)
{
    Error(kNotImplemented, "line %d", 45);
    return nullptr;
}
DWORD* DataFileBase::ReadDword(DWORD*, int)
{
    Error(kNotImplemented, "line %d", 46);
    return nullptr;
}
short* DataFileBase::ReadShort(short*, int)
{
    Error(kNotImplemented, "line %d", 47);
    return nullptr;
}
WORD* DataFileBase::ReadWord(WORD*, int)
{
    Error(kNotImplemented, "line %d", 48);
    return nullptr;
}
signed char* DataFileBase::ReadChar(signed char*, int)
{
    Error(kNotImplemented, "line %d", 49);
    return nullptr;
}
BYTE* DataFileBase::ReadByte(BYTE*, int)
{
    Error(kNotImplemented, "line %d", 50);
    return nullptr;
}
bool* DataFileBase::ReadBool(bool*, int)
{
    Error(kNotImplemented, "line %d", 51);
    return nullptr;
}
char* DataFileBase::ReadString(char*, int)
{
    Error(kNotImplemented, "line %d", 52);
    return nullptr;
}
DataValuePtr DataFileBase::ReadArray2D(int&, int&)
{
    Error(kNotImplemented, "line %d", 53);
    return nullptr;
}
DataValuePtr DataFileBase::ReadArray1D(int&)
{
    Error(kNotImplemented, "line %d", 54);
    return nullptr;
}
int DataFileBase::ReadReserved()
{
    // Sets the error directly rather than through Error, so no line reaches the log.
    lastError_ = kNotImplemented;
    return 0;
}
DataValuePtr DataFileBase::ReadAny(int&, int&, int&)
{
    Error(kNotImplemented, "line %d", 56);
    return nullptr;
}
int DataFileBase::WriteIdentifier(const char*, const char*)
{
    // The write defaults pass the code on, so -1 reaches the caller without a call to LastError().
    return Error(kNotImplemented, "line %d", 61);
}
int DataFileBase::WriteEnd(const char*)
{
    return Error(kNotImplemented, "line %d", 62);
}
int DataFileBase::WriteBegin(const char*)
{
    return Error(kNotImplemented, "line %d", 63);
}
int DataFileBase::WriteFloat(const float*, int, int, const char*)
{
    return Error(kNotImplemented, "line %d", 64);
}
int DataFileBase::WriteInt(const int*, int, int, const char*)
{
    return Error(kNotImplemented, "line %d", 65);
}
int DataFileBase::WriteDword(const DWORD*, int, int, const char*)
{
    return Error(kNotImplemented, "line %d", 66);
}
int DataFileBase::WriteShort(const short*, int, int, const char*)
{
    return Error(kNotImplemented, "line %d", 67);
}
int DataFileBase::WriteWord(const WORD*, int, int, const char*)
{
    return Error(kNotImplemented, "line %d", 68);
}
int DataFileBase::WriteChar(const signed char*, int, int, const char*)
{
    return Error(kNotImplemented, "line %d", 69);
}
int DataFileBase::WriteByte(const BYTE*, int, int, const char*)
{
    return Error(kNotImplemented, "line %d", 70);
}
int DataFileBase::WriteBool(const bool*, int, int, const char*)
{
    return Error(kNotImplemented, "line %d", 71);
}
int DataFileBase::WriteString(const char*, const char*)
{
    return Error(kNotImplemented, "line %d", 72);
}
int DataFileBase::WriteReserved()
{
    return Error(kNotImplemented, "line %d", 73);
}
int DataFileBase::WriteTyped(int, const void*, int, int, const char*)
{
    return Error(kNotImplemented, "line %d", 74);
}
int DataFileBase::Close()
{
    // The base has no file handle to release, and its destructor does not call Close; a subclass
    // that opens a file must close it itself.
    return Error(kNotImplemented, "line %d", 75);
}
