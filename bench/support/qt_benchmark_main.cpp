#include <QCoreApplication>

#include <benchmark/benchmark.h>

// The benchmarks that start player programs do so through QProcess, which
// wants an application object.
int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    QCoreApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
