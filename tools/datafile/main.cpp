// aqdata: prints a data file's records or converts it between the text and binary forms.
#include <iostream>

#include "DataFileTool.h"
#include "log/TraceLog.h"

int main(int argc, char** argv)
{
    // The tool reads files the way the program does, but leaves no trace files behind.
    SetLogsEnabled(false);
    return RunDataFileTool(argc, argv, std::cout, std::cerr);
}
