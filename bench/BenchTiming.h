#pragma once
// What the benchmarks share: the median of repeated timings, and the machine's load.

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Runs `once` `reps` times and returns the median in seconds (-1 when a run fails).
inline double medianSeconds(int reps, const std::function<bool()>& once)
{
    std::vector<double> times;
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer t;
        t.start();
        if (!once()) {
            std::fprintf(stderr, "a run failed\n");
            return -1;
        }
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The load averages, as /proc/loadavg gives them ("" elsewhere).
inline QString machineLoad()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}
