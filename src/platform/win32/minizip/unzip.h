// A stand-in for minizip's unzip.h on Windows, where the build has no minizip: the subset of its interface
// that the content installer uses, whose unzOpen2_64 opens no archive, so every installation from an archive
// takes the installer's "cannot be read" path. Only on the include path of the Windows build.
#pragma once

#include "ioapi.h"

using unzFile = voidp;

inline constexpr int UNZ_OK = 0;
inline constexpr int UNZ_END_OF_LIST_OF_FILE = -100;

struct tm_unz {
    int tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year;
};

struct unz_global_info64 {
    ZPOS64_T number_entry;
    uLong size_comment;
};

struct unz_file_info {
    uLong version, version_needed, flag, compression_method, dosDate, crc, compressed_size, uncompressed_size,
        size_filename, size_file_extra, size_file_comment, disk_num_start, internal_fa, external_fa;
    tm_unz tmu_date;
};

unzFile unzOpen2_64(const void* path, zlib_filefunc64_def* functions);
int unzClose(unzFile file);
int unzGoToFirstFile(unzFile file);
int unzGoToNextFile(unzFile file);
int unzGetGlobalInfo64(unzFile file, unz_global_info64* info);
int unzGetCurrentFileInfo(unzFile file, unz_file_info* info, char* name, uLong nameSize, void* extra,
                          uLong extraSize, char* comment, uLong commentSize);
int unzOpenCurrentFile(unzFile file);
int unzReadCurrentFile(unzFile file, voidp buffer, unsigned size);
int unzCloseCurrentFile(unzFile file);
