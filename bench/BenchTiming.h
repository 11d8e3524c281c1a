#pragma once
// What the benchmarks share: the median of repeated timings, and the machine's load.

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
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

// Runs `a` and `b` in turn (a, b, a, b, ...) `reps` times each and returns both medians in
// seconds (-1 when a run fails): a machine whose speed drifts during the bench weighs on both.
inline std::pair<double, double> medianSecondsInTurn(int reps, const std::function<bool()>& a,
                                                     const std::function<bool()>& b)
{
    std::vector<double> ta;
    std::vector<double> tb;
    bool failed = false;
    for (int i = 0; i < reps && !failed; ++i) {
        for (auto [once, times] : {std::pair{&a, &ta}, std::pair{&b, &tb}}) {
            QElapsedTimer t;
            t.start();
            if (!(*once)()) {
                std::fprintf(stderr, "a run failed\n");
                failed = true;
                break;
            }
            times->push_back(double(t.nsecsElapsed()) / 1e9);
        }
    }
    if (failed)
        return {-1, -1};
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {median(ta), median(tb)};
}

// Times `a` and `b` in blocks of `reps` runs, in the order a, b, b, a (a machine whose speed
// drifts weighs on both alike), each block after one run that is not counted (a mode that
// starts after the other has left the machine in another state pays nothing for it); returns
// both medians in seconds (-1 when a run fails). For short runs; long ones go in turn.
inline std::pair<double, double> medianSecondsInBlocks(int reps, const std::function<bool()>& a,
                                                       const std::function<bool()>& b)
{
    std::vector<double> ta;
    std::vector<double> tb;
    for (auto [once, times] :
         {std::pair{&a, &ta}, std::pair{&b, &tb}, std::pair{&b, &tb}, std::pair{&a, &ta}}) {
        if (!(*once)()) {
            std::fprintf(stderr, "a run failed\n");
            return {-1, -1};
        }
        for (int i = 0; i < reps; ++i) {
            QElapsedTimer t;
            t.start();
            if (!(*once)()) {
                std::fprintf(stderr, "a run failed\n");
                return {-1, -1};
            }
            times->push_back(double(t.nsecsElapsed()) / 1e9);
        }
    }
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {median(ta), median(tb)};
}

// The load averages, as /proc/loadavg gives them ("" elsewhere).
inline QString machineLoad()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}
