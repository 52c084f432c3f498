#!/usr/bin/env python3
"""Reads a report page and prints what it shows as one JSON document.

headings: the divs whose class starts with "myH", with class and text;
paragraphs: the text of every p element;
tables: every table as rows of cells (tag, text, colspan, bgcolor, class) and the text that
        stands inside the table but outside every cell ("stray");
lists: the top-level ul elements, each {"text": its own text, "items": [li...]}, where an li is
       {"text": its own text, "lists": [nested ul...]};
items: every li in document order with its depth (the number of ul elements around it);
starts / ends: how many start and end tags of each name the page holds.
"""
import json
import sys
from html.parser import HTMLParser

VOID = {"br", "img", "meta", "hr", "input", "link"}


class ReportParser(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.out = {"headings": [], "paragraphs": [], "tables": [], "lists": [], "items": [],
                    "starts": {}, "ends": {}}
        self.heading = None
        self.paragraph = None
        self.tables = []  # open tables
        self.cell = None
        self.row = None
        self.uls = []  # open ul nodes
        self.lis = []  # open li nodes

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.out["starts"][tag] = self.out["starts"].get(tag, 0) + 1
        if tag == "div" and (a.get("class") or "").startswith("myH"):
            self.heading = {"class": a.get("class"), "text": ""}
        elif tag == "p":
            self.paragraph = ""
        elif tag == "table":
            self.tables.append({"rows": [], "stray": ""})
        elif tag == "tr" and self.tables:
            self.row = []
            self.tables[-1]["rows"].append(self.row)
        elif tag in ("td", "th") and self.row is not None:
            self.cell = {"tag": tag, "text": "", "colspan": int(a.get("colspan") or 1),
                         "bgcolor": a.get("bgcolor") or "", "class": a.get("class") or ""}
            self.row.append(self.cell)
        elif tag == "ul":
            node = {"text": "", "items": []}
            if self.lis and (not self.uls or self.lis[-1]["_ul"] is self.uls[-1]):
                self.lis[-1]["lists"].append(node)
            elif self.uls:
                self.uls[-1].setdefault("lists", []).append(node)
            else:
                self.out["lists"].append(node)
            self.uls.append(node)
        elif tag == "li":
            node = {"text": "", "lists": [], "_ul": self.uls[-1] if self.uls else None}
            if self.uls:
                self.uls[-1]["items"].append(node)
            self.out["items"].append({"node": node, "depth": len(self.uls)})
            self.lis.append(node)

    def handle_endtag(self, tag):
        self.out["ends"][tag] = self.out["ends"].get(tag, 0) + 1
        if tag == "div" and self.heading is not None:
            self.out["headings"].append(self.heading)
            self.heading = None
        elif tag == "p" and self.paragraph is not None:
            self.out["paragraphs"].append(self.paragraph)
            self.paragraph = None
        elif tag == "table" and self.tables:
            self.out["tables"].append(self.tables.pop())
            self.row = None
        elif tag == "tr":
            self.row = None
        elif tag in ("td", "th"):
            self.cell = None
        elif tag == "ul" and self.uls:
            # Items left open inside the list end with it.
            ul = self.uls.pop()
            while self.lis and self.lis[-1]["_ul"] is ul:
                self.lis.pop()
        elif tag == "li" and self.lis:
            self.lis.pop()

    def handle_data(self, data):
        if self.heading is not None:
            self.heading["text"] += data
        if self.paragraph is not None:
            self.paragraph += data
        if self.cell is not None:
            self.cell["text"] += data
        elif self.tables:
            self.tables[-1]["stray"] += data.strip()
        if self.lis and (not self.uls or self.lis[-1]["_ul"] is self.uls[-1]):
            self.lis[-1]["text"] += data
        elif self.uls:
            self.uls[-1]["text"] += data


def clean(node):
    if isinstance(node, dict):
        return {k: clean(v) for k, v in node.items() if k != "_ul"}
    if isinstance(node, list):
        return [clean(v) for v in node]
    return node


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    p = ReportParser()
    p.feed(text)
    p.close()
    out = p.out
    out["items"] = [{"text": i["node"]["text"], "depth": i["depth"]} for i in out["items"]]
    json.dump(clean(out), sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
