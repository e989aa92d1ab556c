#!/usr/bin/python3
"""Writes the load benchmarks' workbook: one sheet "Data" with a heading row and ROWS rows of ten
columns as a spreadsheet program saves them (shared strings, number formats for money, dates,
date-times and percentages, Boolean cells).

Usage: write_load_workbook.py OUTPUT.xlsx ROWS   (needs Debian's python3-xlsxwriter)
"""
import datetime
import sys

import xlsxwriter

HEADINGS = ["Id", "Name", "Amount", "Placed", "Stamp", "Price", "Paid", "Qty", "Code", "Ratio"]


def main():
    path, rows = sys.argv[1], int(sys.argv[2])
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet("Data")
    money = book.add_format({"num_format": '"$"#,##0.00'})
    date = book.add_format({"num_format": "dd/mm/yyyy"})
    stamp = book.add_format({"num_format": "yyyy-mm-dd hh:mm:ss"})
    percent = book.add_format({"num_format": "0.00%"})
    sheet.write_row(0, 0, HEADINGS)
    first_day = datetime.date(2009, 1, 1)
    for i in range(rows):
        r = i + 1
        sheet.write_number(r, 0, i)
        sheet.write_string(r, 1, "Customer %d" % (i % 100000))
        sheet.write_number(r, 2, (i % 1000000) * 1.25, money)
        sheet.write_datetime(r, 3, first_day + datetime.timedelta(days=i % 4000), date)
        sheet.write_datetime(r, 4, datetime.datetime(2020, 1, 1) +
                             datetime.timedelta(minutes=i * 7 % 5000000), stamp)
        sheet.write_number(r, 5, i * 0.01)
        sheet.write_boolean(r, 6, i % 2 == 1)
        sheet.write_number(r, 7, i % 30000)
        sheet.write_string(r, 8, "C%d" % (i % 97))
        sheet.write_number(r, 9, (i % 10000) / 10000.0, percent)
    book.close()


if __name__ == "__main__":
    main()
