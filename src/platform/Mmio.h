// Multimedia file I/O: buffered reading of RIFF files (WAV) by chunks. A RIFF file is a tree of chunks, each
// an 8-byte header (four-character id, 32-bit little-endian size) and its data, padded to an even length;
// "RIFF" and "LIST" chunks begin their data with a four-character form type and hold further chunks.
//
// Only reading is supported. Paths go through the file layer (Files.h: "\" or "/", any letter case). Sizes
// that chunks claim are taken as they stand, but nothing here ever reads past the end of the file: reads
// return only the bytes that exist, and a chunk search gives up at the end of the file. Callers that allocate
// by a chunk's size must check it against the file (mmioFileSize).
#pragma once

#include "platform/WinTypes.h"

struct HMMIO__;
using HMMIO = HMMIO__*;
using FOURCC = DWORD;
using MMRESULT = UINT;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d)
{
    return static_cast<FOURCC>(static_cast<BYTE>(a)) | (static_cast<FOURCC>(static_cast<BYTE>(b)) << 8) |
           (static_cast<FOURCC>(static_cast<BYTE>(c)) << 16) |
           (static_cast<FOURCC>(static_cast<BYTE>(d)) << 24);
}
inline constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
inline constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');

// mmioOpen flags.
inline constexpr DWORD MMIO_READ = 0x00000000;
inline constexpr DWORD MMIO_WRITE = 0x00000001;
inline constexpr DWORD MMIO_READWRITE = 0x00000002;
inline constexpr DWORD MMIO_ALLOCBUF = 0x00010000;
// mmioDescend flags.
inline constexpr UINT MMIO_FINDCHUNK = 0x0010;
inline constexpr UINT MMIO_FINDRIFF = 0x0020;
inline constexpr UINT MMIO_FINDLIST = 0x0040;
// MMCKINFO.dwFlags.
inline constexpr DWORD MMIO_DIRTY = 0x10000000;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT MMIOERR_BASE = 256;
inline constexpr MMRESULT MMIOERR_FILENOTFOUND = MMIOERR_BASE + 1;
inline constexpr MMRESULT MMIOERR_OUTOFMEMORY = MMIOERR_BASE + 2;
inline constexpr MMRESULT MMIOERR_CANNOTOPEN = MMIOERR_BASE + 3;
inline constexpr MMRESULT MMIOERR_CANNOTCLOSE = MMIOERR_BASE + 4;
inline constexpr MMRESULT MMIOERR_CANNOTREAD = MMIOERR_BASE + 5;
inline constexpr MMRESULT MMIOERR_CANNOTWRITE = MMIOERR_BASE + 6;
inline constexpr MMRESULT MMIOERR_CANNOTSEEK = MMIOERR_BASE + 7;
inline constexpr MMRESULT MMIOERR_CANNOTEXPAND = MMIOERR_BASE + 8;
inline constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = MMIOERR_BASE + 9;

// Open parameters; only the buffer size is used (0: the default of 8 KiB). The rest of the original
// structure (custom I/O procedures, caller-owned buffers) does not exist here.
struct MMIOINFO {
    DWORD dwFlags = 0;
    LONG cchBuffer = 0;
    UINT wErrorRet = 0; // set by a failed mmioOpen to the MMIOERR_* reason
};

// A chunk: its id, the size of its data, the form type of a RIFF or LIST chunk, and the file offset of its
// data (just after the 8-byte header).
struct MMCKINFO {
    FOURCC ckid = 0;
    DWORD cksize = 0;
    FOURCC fccType = 0;
    DWORD dwDataOffset = 0;
    DWORD dwFlags = 0;
};

// Opens `path` for reading. MMIO_ALLOCBUF gives the file an I/O buffer (info->cchBuffer bytes, or 8 KiB);
// without it reads go straight to the file. Null on failure (info->wErrorRet says why). The handle is the
// caller's until mmioClose.
HMMIO mmioOpen(LPSTR path, MMIOINFO* info, DWORD flags);
MMRESULT mmioClose(HMMIO mmio, UINT flags);

// Reads up to `count` bytes at the current position; returns how many were read (0 at the end of the file),
// or -1 on an error or a negative count.
LONG mmioRead(HMMIO mmio, char* buffer, LONG count);
// Moves the position (origin SEEK_SET, SEEK_CUR or SEEK_END of <cstdio>); returns the new position or -1.
// Positions past the end are allowed; reading there yields nothing.
LONG mmioSeek(HMMIO mmio, LONG offset, int origin);
// The size of the open file in bytes.
LONG mmioFileSize(HMMIO mmio);

// Reads the chunk header at the current position into `chunk` and leaves the position at its data (after the
// form type for RIFF and LIST). With MMIO_FINDCHUNK the chunk whose id is chunk->ckid is searched for,
// MMIO_FINDRIFF / MMIO_FINDLIST search a RIFF / LIST chunk whose form type is chunk->fccType; chunks that do
// not match are skipped. A search stays inside `parent` (when given) and ends at the end of the file.
// MMIOERR_CHUNKNOTFOUND when nothing matches or the header is cut short.
MMRESULT mmioDescend(HMMIO mmio, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags);
// Moves the position past the end of `chunk` (and its pad byte), a chunk that mmioDescend gave.
MMRESULT mmioAscend(HMMIO mmio, MMCKINFO* chunk, UINT flags);
