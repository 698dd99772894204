#!/usr/bin/python3
"""The two scrapes in Python, side by side with Lumvar's, in one run.

lumvar_scrape_compare writes the generated pages and what our scrape cuts out
of them, and times our scrape. Each Python contender then scrapes the same
pages: a bytes regex, lxml with XPath, and BeautifulSoup on lxml. A contender's
output must equal ours before its time counts; its time is the best of its
runs, with the garbage collector off while timed (as timeit does).

    /usr/bin/python3 bench/compare/compare.py [--ours PATH] [--pages a,b] [--quick]

Needs Debian's python3-lxml and python3-bs4 (the system python3).
"""

import argparse
import gc
import json
import os
import re
import subprocess
import sys
import tempfile
import time

import lxml.html
from lxml import etree
from bs4 import BeautifulSoup

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_OURS = os.path.join(ROOT, "build-perf", "bench", "compare", "lumvar_scrape_compare")
QUICK_PAGES = "search-100k,detail-50k"

UPDATE_TIME = "更新时间".encode("gbk")


# --- bytes regex -----------------------------------------------------------

REGION_END = re.compile(re.escape(b'<div id="xinxii">'), re.I)
ENTRY = re.compile(
    rb'<a href="(.*?)/">(.*?)</a>.*?<b>(.*?)</b>.*?<span>(.*?)</span>'
    rb".*?<strong>(.*?)</strong>.*?</ol>",
    re.S,
)
BLOCK = re.compile(rb'<ul class="downurl"(.*?)<script>echoDown', re.S | re.I)
TITLE = re.compile(rb'title="(.*?)" target', re.S | re.I)
LINK = re.compile(rb'href="(.*?)" title', re.S | re.I)


def regex_search(page):
    start = page.find(UPDATE_TIME)
    if start < 0:
        return []
    start += len(UPDATE_TIME)
    end = REGION_END.search(page, start)
    region = page[start : end.start()] if end else b""
    return [(name, kind, res, when, detail) for detail, name, kind, res, when in ENTRY.findall(region)]


def regex_detail(page):
    return [list(zip(TITLE.findall(block), LINK.findall(block))) for block in BLOCK.findall(page)]


# --- lxml with XPath -------------------------------------------------------

GBK_PARSER = lxml.html.HTMLParser(encoding="gbk")
RESULT_ENTRIES = etree.XPath('//div[@id="searchlist"]/ol')
# In document order: the first anchor's address and text, then b, span, strong.
ENTRY_FIELDS = etree.XPath(
    "(.//a)[1]/@href | (.//a)[1]/text() | (.//b)[1]/text() | (.//span)[1]/text()"
    " | (.//strong)[1]/text()"
)
DOWNLOAD_BLOCKS = etree.XPath('//ul[@class="downurl"]')
ANCHORS = etree.XPath(".//a")


def lxml_search(page):
    tree = lxml.html.document_fromstring(page, parser=GBK_PARSER)
    rows = []
    for entry in RESULT_ENTRIES(tree):
        href, name, kind, res, when = ENTRY_FIELDS(entry)
        rows.append((name, kind, res, when, href[:-1]))
    return rows


def lxml_detail(page):
    tree = lxml.html.document_fromstring(page, parser=GBK_PARSER)
    return [[(a.get("title"), a.get("href")) for a in ANCHORS(ul)] for ul in DOWNLOAD_BLOCKS(tree)]


# --- BeautifulSoup on lxml -------------------------------------------------


def bs4_search(page):
    soup = BeautifulSoup(page, "lxml", from_encoding="gbk")
    rows = []
    for entry in soup.find("div", id="searchlist").find_all("ol", recursive=False):
        anchor = entry.find("a")
        rows.append(
            (
                anchor.get_text(),
                entry.find("b").get_text(),
                entry.find("span").get_text(),
                entry.find("strong").get_text(),
                anchor["href"][:-1],
            )
        )
    return rows


def bs4_detail(page):
    soup = BeautifulSoup(page, "lxml", from_encoding="gbk")
    return [
        [(a.get("title"), a.get("href")) for a in ul.find_all("a")]
        for ul in soup.find_all("ul", class_="downurl")
    ]


CONTENDERS = {
    "search": [("bytes regex", regex_search), ("lxml XPath", lxml_search), ("BeautifulSoup+lxml", bs4_search)],
    "detail": [("bytes regex", regex_detail), ("lxml XPath", lxml_detail), ("BeautifulSoup+lxml", bs4_detail)],
}


# --- checking and timing ---------------------------------------------------


def as_bytes(value):
    return value.encode("gbk") if isinstance(value, str) else bytes(value)


def normalise(kind, result):
    if kind == "search":
        return [tuple(as_bytes(field) for field in row) for row in result]
    return [[(as_bytes(title), as_bytes(link)) for title, link in block] for block in result]


def read_expected(kind, data):
    """Our scrape as written by lumvar_scrape_compare (see its header)."""
    if kind == "search":
        return [tuple(record.split(b"\x1f")[:-1]) for record in data.split(b"\x1e")[:-1]]
    blocks = []
    for block in data.split(b"\x1d")[:-1]:
        blocks.append([tuple(record.split(b"\x1f")[:-1]) for record in block.split(b"\x1e")[:-1]])
    return blocks


def first_difference(got, want):
    if len(got) != len(want):
        return f"{len(got)} items instead of {len(want)}"
    for i, (g, w) in enumerate(zip(got, want)):
        if g != w:
            return f"item {i + 1}: {g!r:.120} instead of {w!r:.120}"
    return None


def time_runs(work, page, min_seconds):
    """Best and run count; at least three runs unless one run is long."""
    times = []
    gc.collect()
    gc.disable()
    try:
        while True:
            start = time.perf_counter()
            work(page)
            times.append(time.perf_counter() - start)
            total = sum(times)
            if total >= min_seconds and (len(times) >= 3 or total >= 3 * min_seconds):
                break
    finally:
        gc.enable()
    return min(times), len(times)


def fmt_time(seconds):
    if seconds >= 1:
        return f"{seconds:8.2f} s "
    if seconds >= 1e-3:
        return f"{seconds * 1e3:8.2f} ms"
    return f"{seconds * 1e6:8.1f} us"


def ratio(value):
    return f"{value:.2f}" if value < 10 else f"{value:.0f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--ours", default=DEFAULT_OURS, help="path of lumvar_scrape_compare")
    parser.add_argument("--pages", help="comma-separated page names (default: all)")
    parser.add_argument("--quick", action="store_true", help="small pages, short timing")
    parser.add_argument("--min-time", type=float, help="seconds of timed runs per contender")
    parser.add_argument("--json", help="also write the figures to this file")
    args = parser.parse_args()
    pages = args.pages or (QUICK_PAGES if args.quick else None)
    min_time = args.min_time if args.min_time is not None else (0.05 if args.quick else 1.0)

    with tempfile.TemporaryDirectory(prefix="lumvar-compare-") as folder:
        command = [args.ours, "--out", folder, "--min-time", str(min_time)]
        if pages:
            command += ["--pages", pages]
        ours = json.loads(subprocess.run(command, check=True, capture_output=True).stdout)

        figures = []
        failed = False
        print(f"{'page':<12} {'bytes':>9} {'items':>6}  {'scraper':<20} {'best time':>11}  runs  time / Lumvar's")
        for page_info in ours["pages"]:
            name, kind = page_info["name"], page_info["kind"]
            with open(os.path.join(folder, name + ".html"), "rb") as f:
                page = f.read()
            with open(os.path.join(folder, name + ".expected"), "rb") as f:
                expected = read_expected(kind, f.read())
            ours_best = page_info["ours_best"]
            head = f"{name:<12} {page_info['bytes']:>9} {page_info['items']:>6}"
            print(f"{head}  {'Lumvar (C++)':<20} {fmt_time(ours_best)}  {page_info['ours_runs']:>4}  1")
            pad = " " * len(head)
            memmem = page_info["memmem_best"]
            print(f"{pad}  {'memmem, one marker':<20} {fmt_time(memmem)}     -  {ratio(memmem / ours_best)}")
            entry = {"page": name, "bytes": page_info["bytes"], "items": page_info["items"],
                     "lumvar": ours_best, "memmem": memmem, "contenders": {}}
            for label, scrape in CONTENDERS[kind]:
                problem = first_difference(normalise(kind, scrape(page)), expected)
                if problem:
                    failed = True
                    print(f"{pad}  {label:<20} output differs from ours: {problem}")
                    continue
                best, runs = time_runs(scrape, page, min_time)
                entry["contenders"][label] = best
                print(f"{pad}  {label:<20} {fmt_time(best)}  {runs:>4}  {ratio(best / ours_best)}")
                sys.stdout.flush()
            figures.append(entry)

    if args.json:
        with open(args.json, "w") as f:
            json.dump(figures, f, indent=1)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
