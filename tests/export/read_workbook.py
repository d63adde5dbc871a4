#!/usr/bin/env python3
"""Prints a workbook (.xlsx, read with openpyxl) or CSV files (read with the csv module)
as JSON, so the tests can compare every cell with what the program shows.

  read_workbook.py BOOK.xlsx      -> {"properties": {...}, "sheets": [{"name", "freeze", "filter", "rows", "widths"}]}
  read_workbook.py FILE.csv ...   -> {"files": [{"name", "rows": [[text, ...]]}]}
A workbook cell is {"t": "n"|"s"|"d"|"time"|null, "v": value, "f": number format, "b": bold, "fill": "RRGGBB"|null};
dates give their ISO text, times and durations their seconds.
"""
import csv
import datetime
import json
import os
import sys


def cell_json(c):
    v = c.value
    out = {"f": c.number_format, "b": bool(c.font and c.font.b), "fill": None}
    if c.fill is not None and c.fill.fill_type == "solid":
        out["fill"] = str(c.fill.fgColor.rgb)[-6:]
    if v is None:
        out.update(t=None, v=None)
    elif isinstance(v, bool):
        out.update(t="b", v=v)
    elif isinstance(v, (int, float)):
        out.update(t="n", v=v)
    elif isinstance(v, datetime.datetime):
        if v.hour or v.minute or v.second or v.year < 1901:
            # A time or a span openpyxl read as a date-time after its epoch.
            span = v - datetime.datetime(1899, 12, 30)
            out.update(t="time", v=round(span.total_seconds()))
        else:
            out.update(t="d", v=v.date().isoformat())
    elif isinstance(v, datetime.date):
        out.update(t="d", v=v.isoformat())
    elif isinstance(v, datetime.time):
        out.update(t="time", v=v.hour * 3600 + v.minute * 60 + v.second)
    elif isinstance(v, datetime.timedelta):
        out.update(t="time", v=round(v.total_seconds()))
    else:
        out.update(t="s", v=str(v))
    return out


def workbook(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    sheets = []
    for ws in wb.worksheets:
        rows = [[cell_json(c) for c in row] for row in ws.iter_rows()]
        # Column widths in characters (None: the sheet's default), one per column of the rows.
        from openpyxl.utils import get_column_letter
        count = max((len(r) for r in rows), default=0)
        widths = [ws.column_dimensions[get_column_letter(i + 1)].width if get_column_letter(i + 1) in ws.column_dimensions else None
                  for i in range(count)]
        sheets.append({"name": ws.title, "freeze": ws.freeze_panes, "filter": ws.auto_filter.ref, "rows": rows,
                       "widths": widths})
    p = wb.properties
    return {"properties": {"title": p.title, "subject": p.subject, "description": p.description},
            "sheets": sheets}


def csv_files(paths):
    files = []
    for path in paths:
        with open(path, newline="", encoding="utf-8") as f:
            raw = f.read()
        with open(path, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f, strict=True))
        files.append({"name": os.path.basename(path), "rows": rows, "crlf": raw.endswith("\r\n") and raw.count("\r\n") == len(rows)})
    return {"files": files}


def main():
    args = sys.argv[1:]
    result = workbook(args[0]) if args[0].endswith(".xlsx") else csv_files(args)
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
