// minizip's functions as the Windows build has them: no archive ever opens, and the rest is never reached.
#include "unzip.h"

unzFile unzOpen2_64(const void* /*path*/, zlib_filefunc64_def* /*functions*/)
{
    return nullptr;
}

int unzClose(unzFile /*file*/)
{
    return UNZ_OK;
}

int unzGoToFirstFile(unzFile /*file*/)
{
    return UNZ_END_OF_LIST_OF_FILE;
}

int unzGoToNextFile(unzFile /*file*/)
{
    return UNZ_END_OF_LIST_OF_FILE;
}

int unzGetGlobalInfo64(unzFile /*file*/, unz_global_info64* /*info*/)
{
    return UNZ_END_OF_LIST_OF_FILE;
}

int unzGetCurrentFileInfo(unzFile /*file*/, unz_file_info* /*info*/, char* /*name*/, uLong /*nameSize*/,
                          void* /*extra*/, uLong /*extraSize*/, char* /*comment*/, uLong /*commentSize*/)
{
    return UNZ_END_OF_LIST_OF_FILE;
}

int unzOpenCurrentFile(unzFile /*file*/)
{
    return UNZ_END_OF_LIST_OF_FILE;
}

int unzReadCurrentFile(unzFile /*file*/, voidp /*buffer*/, unsigned /*size*/)
{
    return -1;
}

int unzCloseCurrentFile(unzFile /*file*/)
{
    return UNZ_OK;
}
