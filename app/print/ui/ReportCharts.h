#pragma once
// Charts for the printed page: the chart drawing of the screen, kept as vectors and
// scaled into the report's rectangle.

#include "analysis/ChartData.h"
#include "print/ReportPrinter.h"

ReportPicture ChartReportPicture(const ChartData& chart);
