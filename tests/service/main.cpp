// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>
#include <QCoreApplication>

// Each runner takes the arguments of main and returns a count of failures, which main passes on as
// the exit code.
int RunServiceTests(int argc, char** argv);
int RunApertiumTests(int argc, char** argv);
int RunServerLoadTests(int argc, char** argv);
int RunEngineMarkTests(int argc, char** argv);
int RunPairsTests(int argc, char** argv);

// The service's test classes in one program. "tst_service apertium [Qt Test options]" runs
// one class alone.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    struct
    {
        const char* name;
        int (*run)(int, char**);
    } const classes[] = {{"service", RunServiceTests},
                         {"apertium", RunApertiumTests},
                         {"load", RunServerLoadTests},
                         {"mark", RunEngineMarkTests},
                         {"pairs", RunPairsTests}};
    if (argc > 1)
        for (const auto& one : classes)
            if (std::strcmp(argv[1], one.name) == 0) {
                // Qt Test reads its options from the second argument on, so the program's name
                // overwrites the class name and the array starts one later: "tst_service apertium
                // -v2" reaches the class as "tst_service -v2" with a count of 2.
                argv[1] = argv[0];
                return one.run(argc - 1, argv + 1);
            }
    int failed = 0;
    for (const auto& one : classes)
        failed += one.run(argc, argv);
    return failed;
}
