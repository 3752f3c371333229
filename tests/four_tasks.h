#pragma once

#include <string>

// A small trace the end-to-end tests share: four tasks on processors 0 to 4,
// task 3 taking no time, and a schedule of it that passes.
inline const std::string kFourTaskTrace =
    "; Version: 2.2\n"
    "; MaxJobs: 4\n"
    "; MaxRecords: 4\n"
    "; MaxNodes: 4\n"
    "; MaxProcs: 4\n"
    ";\n"
    "    1      0   0   10    2  -1 -1\n"
    "    2      5   0   20    1  -1 -1\n"
    "    3      0   0    0    1  -1 -1\n"
    "    4    100   0   50    2  -1 -1\n";
inline const std::string kFourTaskSchedule = "1 0 10 1 2\n2 10 30 1\n3 7 7 3\n4 100 150 3 4\n";
