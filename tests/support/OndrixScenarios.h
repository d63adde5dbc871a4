#pragma once
// A log of the simulated USB instrument with every record field set, as scenario text. The
// tests that read it through the bridge and through the import vary only the date's
// separator (both spellings reach the program) and the history interval.
#include <QByteArray>

inline QByteArray FullLogScenario(const QByteArray& date, int interval) {
    return R"(
serial SN-4711
caldue 31/12/2010
version 3.1
log L042
record 12
employee A Jones
tool Dumper
location Quarry
time 13:05:07
date )" + date +
           R"(
mode 1
range 3
integration 4
units 2
overload 1
weighting 1 2 3
filter 1.4 2.6 3.5
sensitivity 1000
start 2009-03-06 13:05:07
stop 2009-03-06 14:16:59
duration 1 11 52
spare3 -7
interval )" +
           QByteArray::number(interval) + R"(
spare4 9
historykind 2
axis 1.5 2.25 -3.125
seta 4 5 6
setb 7 8 9
exposure 3 45
vdv 10.5 11.5 12.5
sample 1 2 3 4 5 6 7 8 9
sample 11 12 13 14 15 16 17 18 19
)";
}
