// The open-file dialog and the colour chooser over the dialog backend, and bitmaps loaded from files.
#include "platform/DialogBackend.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Painter.h"
#include "platform/gl/ImageDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Copies text and its terminator; false when it does not fit `size` bytes.
bool Put(const std::string& text, char* buffer, DWORD size)
{
    // The + 1 counts the terminator: a path of 259 bytes fits a buffer of 260, one of 260 bytes
    // does not. On failure the buffer keeps what it held.
    if (buffer == nullptr || text.size() + 1 > size) {
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// Splits a filter list into pairs of description and pattern. Every string ends with its own
// terminator and an empty description ends the list, so "Text\0*.txt\0All\0*\0\0" gives two pairs.
// No length is passed, so the caller must supply that closing terminator; null gives no pairs.
std::vector<std::pair<std::string, std::string>> ParseFilter(const char* filter)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    if (filter == nullptr) {
        return pairs;
    }
    for (const char* p = filter; *p != '\0';) {
        std::string description = p;
        p += description.size() + 1;
        std::string pattern = p;
        p += pattern.size() + 1;
        pairs.emplace_back(std::move(description), std::move(pattern));
    }
    return pairs;
}

// Returns the folder without its closing slash, except for the root: "/a/b.png" gives "/a",
// "/b.png" gives "/", and "b.png" gives an empty string.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

// lpstrFile works both ways: it brings the suggested name in and takes the result out. FALSE
// covers a cancelled dialog as well as a result too long for the buffer.
BOOL GetOpenFileName(OPENFILENAME* request)
{
    if (request == nullptr || request->lpstrFile == nullptr || request->nMaxFile == 0) {
        return FALSE;
    }
    FileRequest ask;
    ask.owner = request->hwndOwner;
    ask.title = request->lpstrTitle != nullptr ? request->lpstrTitle : "";
    ask.initialFolder = request->lpstrInitialDir != nullptr ? request->lpstrInitialDir : "";
    // strnlen stops at nMaxFile, so a buffer without a terminator is not read past its end.
    ask.initialName = std::string(request->lpstrFile, strnlen(request->lpstrFile, request->nMaxFile));
    ask.filters = ParseFilter(request->lpstrFilter);
    // The request counts filters from 1, the backend from 0. With three filters 2 becomes 1, 0
    // stays 0 and 9 becomes 2. The inner max keeps the upper bound at 0 for an empty list, because
    // clamp needs an upper bound no lower than the lower one.
    ask.filterIndex = std::clamp(static_cast<int>(request->nFilterIndex) - 1, 0,
                                 std::max(0, static_cast<int>(ask.filters.size()) - 1));
    ask.mustExist = (request->Flags & OFN_FILEMUSTEXIST) != 0;
    ask.multiple = (request->Flags & OFN_ALLOWMULTISELECT) != 0;
    std::vector<std::string> picked;
    if (!ActiveDialogBackend().ChooseFiles(ask, picked) || picked.empty()) {
        return FALSE;
    }
    if (!ask.multiple) {
        picked.resize(1);
    }
    const std::string folder = FolderOf(picked.front());
    const bool oneFolder = std::all_of(picked.begin(), picked.end(),
                                       [&](const std::string& p) { return FolderOf(p) == folder; });
    // The list form has room for one folder only. When the picked files lie in different folders,
    // the other branch returns just the first path.
    if (picked.size() > 1 && oneFolder) {
        // The folder, then every name, each ended by a terminator, and one more terminator.
        std::string list = folder;
        list.push_back('\0');
        for (const std::string& path : picked) {
            // Cuts off the folder and the slash after it. The root folder is itself the slash, so
            // there only one character goes.
            list += path.substr(folder.size() == 1 ? 1 : folder.size() + 1);
            list.push_back('\0');
        }
        // Checked before the first write, so a list that is too long leaves the caller's buffer
        // unchanged.
        if (list.size() + 1 > request->nMaxFile) {
            return FALSE;
        }
        std::memcpy(request->lpstrFile, list.data(), list.size());
        request->lpstrFile[list.size()] = '\0';
        request->nFileOffset = static_cast<WORD>(folder.size() + 1);
        request->nFileExtension = 0;
    } else {
        const std::string& path = picked.front();
        if (!Put(path, request->lpstrFile, request->nMaxFile)) {
            return FALSE;
        }
        // Without a slash, npos + 1 wraps to 0 and the name starts at the beginning of the path.
        const std::size_t nameAt = path.find_last_of('/') + 1;
        const std::size_t dot = path.find_last_of('.');
        request->nFileOffset = static_cast<WORD>(nameAt);
        // A dot before the name belongs to a folder: "/a/c.png" gives 5, "/a.b/c" gives 0 for no
        // extension.
        request->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= nameAt ? dot + 1 : 0);
    }
    // The title is an extra: if it does not fit, it is left alone and the call still succeeds.
    if (request->lpstrFileTitle != nullptr) {
        const std::string& first = picked.front();
        Put(first.substr(first.find_last_of('/') + 1), request->lpstrFileTitle, request->nMaxFileTitle);
    }
    return TRUE;
}

BOOL ChooseColor(CHOOSECOLOR* request)
{
    if (request == nullptr) {
        return FALSE;
    }
    ColourRequest ask;
    ask.owner = request->hwndOwner;
    ask.initial = (request->Flags & CC_RGBINIT) != 0 ? request->rgbResult : 0;
    ask.fullOpen = (request->Flags & CC_FULLOPEN) != 0;
    // The caller's array must hold 16 colours. They are copied back further down only after a
    // choice, so cancelling leaves the array as it was.
    if (request->lpCustColors != nullptr) {
        std::copy(request->lpCustColors, request->lpCustColors + 16, ask.custom.begin());
    }
    COLORREF chosen = 0;
    if (!ActiveDialogBackend().ChooseColour(ask, chosen)) {
        return FALSE;
    }
    request->rgbResult = chosen & 0x00FFFFFFu;
    if (request->lpCustColors != nullptr) {
        std::copy(ask.custom.begin(), ask.custom.end(), request->lpCustColors);
    }
    return TRUE;
}

HANDLE LoadImage(HINSTANCE /*instance*/, LPCSTR name, UINT type, int width, int height, UINT flags)
{
    if (name == nullptr || IS_INTRESOURCE(name) || type != IMAGE_BITMAP || (flags & LR_LOADFROMFILE) == 0 ||
        width < 0 || height < 0) {
        return nullptr;
    }
    // Picture names come from content folders: only a regular file within the image size limit is read (a
    // FIFO there would otherwise hold the dialog's opening for ever).
    std::vector<char> bytes;
    int systemError = 0;
    if (ReadRegularFile(ResolvePath(name, PathAccess::Read), kMaxImageFileBytes, bytes, systemError) !=
        FileReadError::None) {
        return nullptr;
    }
    DecodedImage image;
    if (!DecodeImage(bytes.data(), bytes.size(), image) || image.width == 0 || image.height == 0) {
        return nullptr;
    }
    // Zero means the picture's own size in that direction: a 32 by 32 picture asked for as 0 by 64
    // becomes 32 by 64.
    if ((width != 0 && static_cast<UINT>(width) != image.width) ||
        (height != 0 && static_cast<UINT>(height) != image.height)) {
        image = ResizeImage(image, width != 0 ? static_cast<UINT>(width) : image.width,
                            height != 0 ? static_cast<UINT>(height) : image.height);
    }
    BITMAPINFO info{};
    info.bmiHeader.biWidth = static_cast<LONG>(image.width);
    // A negative height asks for rows from top to bottom, which lets the pixels be copied below in
    // one straight run.
    info.bmiHeader.biHeight = -static_cast<LONG>(image.height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        return nullptr;
    }
    auto* out = static_cast<std::uint32_t*>(bits);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        out[i] = image.pixels[i] & 0x00FFFFFFu;
    }
    return bitmap;
}
