// Exporting a folder of 2000 logs with 3600 time-history samples each to a workbook with
// its histories, against a baseline that writes the same numbers (the results rows and
// every history sample with its time) with bare libxlsxwriter calls, a row at a time.
//   bench_export [measurements [samples]]
#include "../BenchData.h"
#include "analysis/Calculations.h"
#include "export/SurveyExport.h"
#include "model/FolderTable.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <xlsxwriter.h>

namespace {
// A history value as the export writes it: the number its table shows (the same rounding
// to the shown decimals), so both files hold the same numbers.
double Shown(double v, const Measurement& m) {
    int decimals = 2;
    return ShownValue(v, decimals, m.iIntegration, m.iUnits, m.sInstrument);
}

// The same cells with the library alone: a header row, the results rows' numbers, then
// number, time and the four values of every sample, sheets split at the row limit.
bool Baseline(const QString& path, const Folder& f) {
    lxw_workbook_options o{};
    o.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &o);
    lxw_format* two = workbook_add_format(wb);
    format_set_num_format(two, "0.00");
    lxw_format* time = workbook_add_format(wb);
    format_set_num_format(time, "hh:mm:ss");
    const MeasurementGroup& g = f.aGroups.at(1);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Operator");
    for (int c = 0; c < 16; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), "Header", nullptr);
    lxw_row_t r = 0;
    for (const Measurement& m : g.aMeasurements) {
        ++r;
        for (int c = 0; c < 16; ++c)
            worksheet_write_number(ws, r, lxw_col_t(c), m.dX + c, two);
    }
    int sheet = 1;
    ws = nullptr;
    for (const Measurement& m : g.aMeasurements) {
        const int64_t t0 = m.iStartHour * 3600 + m.iStartMinute * 60 + m.iStartSecond;
        for (qsizetype i = 0; i < m.aHistory.size(); ++i) {
            if (!ws || r >= 1048575) {
                ws = workbook_add_worksheet(wb,
                                            QStringLiteral("History %1").arg(sheet++).toUtf8().constData());
                for (int c = 0; c < 6; ++c)
                    worksheet_write_string(ws, 0, lxw_col_t(c), "Header", nullptr);
                r = 0;
            }
            ++r;
            const TimeHistorySample& s = m.aHistory[i];
            worksheet_write_number(ws, r, 0, m.iNo, nullptr);
            worksheet_write_number(ws, r, 1, double((t0 + (i + 1) * m.iHistoryInterval) % 86400) / 86400.0,
                                   time);
            for (int a = 0; a < 3; ++a)
                worksheet_write_number(ws, r, lxw_col_t(2 + a), Shown(s.at(a, 0), m), two);
            const double x = s.at(0, 0), y = s.at(1, 0), z = s.at(2, 0);
            worksheet_write_number(ws, r, 5, Shown(std::sqrt(x * x + y * y + z * z), m), two);
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

double Seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}
} // namespace

int main(int argc, char** argv) {
    const int measurements = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int samples = argc > 2 ? std::atoi(argv[2]) : 3600;
    QTemporaryDir dir;
    const Folder folder = BenchHistoryFolder(measurements, samples);

    QElapsedTimer t;
    t.start();
    const QString base = dir.filePath(QStringLiteral("baseline.xlsx"));
    if (!Baseline(base, folder)) {
        std::fprintf(stderr, "the baseline workbook could not be written\n");
        return 1;
    }
    const double baseSecs = Seconds(t);

    t.restart();
    SurveyExportRequest request;
    request.folders.push_back(folder);
    request.histories = true;
    SurveyExport job(std::move(request));
    const QString out = dir.filePath(QStringLiteral("export.xlsx"));
    QString error;
    if (!job.write(out, {}, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double exportSecs = Seconds(t);

    std::printf("folder: %d measurements x %d samples, %lld rows\n", measurements, samples,
                static_cast<long long>(job.totalRows()));
    std::printf("export (tables + workbook + safe save): %.2f s, %.1f MB\n", exportSecs,
                double(QFileInfo(out).size()) / 1e6);
    std::printf("baseline (bare libxlsxwriter):          %.2f s, %.1f MB\n", baseSecs,
                double(QFileInfo(base).size()) / 1e6);
    std::printf("export / baseline ratio: %.2f (target <= 1.3)\n", exportSecs / baseSecs);
    return 0;
}
