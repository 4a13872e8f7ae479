#!/usr/bin/env python3
"""Reads an HTML help file back and names every topic of the help source
that it does not show: each chapter, section and subsection heading of the
halibut source must be the title of a page in the file, and that page must
be in the file's table of contents.

    chm-topics.py HELP_SOURCE.but HELP_FILE.chm

Prints one line for each topic that is missing (nothing when all are
there) and exits 1 if any is, or if the file cannot be read back. The
file is unpacked with extract_chmLib (Debian's libchm-bin).
"""

import html
import pathlib
import re
import subprocess
import sys
import tempfile

# Headings: chapters, appendices, unnumbered chapters, sections and
# subsections at any depth, each with its keyword in braces.
HEADING = re.compile(r"^\\(C|A|U|H|S\d*)\{[^}]*\}\s*(.*)$")
# The help's quotes, as its configuration sets them for HTML help.
QUOTE_OPEN, QUOTE_CLOSE = "\u201c", "\u201d"


def plain(markup):
    """The text a halibut paragraph shows, for the few kinds of markup a
    heading may hold."""
    out, i = [], 0
    while i < len(markup):
        c = markup[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        if markup[i + 1 : i + 2] in ("\\", "{", "}", "-", "_"):
            out.append({"-": "-", "_": " "}.get(markup[i + 1], markup[i + 1]))
            i += 2
            continue
        m = re.match(r"\\u([0-9A-Fa-f]+)", markup[i:])
        if m:
            out.append(chr(int(m.group(1), 16)))
            i += len(m.group(0))
            continue
        m = re.match(r"\\([A-Za-z]+)", markup[i:])
        name = m.group(1) if m else ""
        i += len(m.group(0)) if m else 1
        # The braced argument, nested braces and all.
        if markup[i : i + 1] == "{":
            depth, start = 0, i
            while i < len(markup):
                depth += {"{": 1, "}": -1}.get(markup[i], 0)
                if markup[i] == "\\":
                    i += 1
                elif depth == 0:
                    break
                i += 1
            argument = plain(markup[start + 1 : i])
            i += 1
        else:
            argument = ""
        if name == "q":
            out.append(QUOTE_OPEN + argument + QUOTE_CLOSE)
        elif name != "I":  # an index term shows nothing
            out.append(argument)
    return "".join(out)


def source_topics(path):
    """Every heading of the source in order, a heading running on to the
    next blank line."""
    topics, current = [], None
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        m = HEADING.match(line)
        if m:
            current = [m.group(2)]
            topics.append(current)
        elif current is not None and line.strip():
            current.append(line.strip())
        else:
            current = None
    return [" ".join(plain(" ".join(t)).split()) for t in topics]


def read_back(chm, folder):
    """The pages' titles by page name, and the page names the table of
    contents leads to."""
    run = subprocess.run(["extract_chmLib", str(chm), str(folder)], capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError(f"extract_chmLib could not read {chm}: {run.stderr.strip()}")
    titles = {}
    for page in pathlib.Path(folder).glob("*.html"):
        m = re.search(r"<title>(.*?)</title>", page.read_text(encoding="latin-1"), re.S)
        if m:
            titles[page.name] = " ".join(html.unescape(m.group(1)).split())
    contents = list(pathlib.Path(folder).glob("*.hhc"))
    if not contents:
        raise RuntimeError(f"{chm} has no table of contents")
    listed = set(re.findall(r'<PARAM NAME="Local" VALUE="([^"]*)"', contents[0].read_text(encoding="latin-1")))
    return titles, listed


def main():
    if len(sys.argv) != 3:
        print("usage: chm-topics.py HELP_SOURCE.but HELP_FILE.chm", file=sys.stderr)
        return 2
    source, chm = sys.argv[1:]
    topics = source_topics(source)
    if not topics:
        print(f"no headings in {source}")
        return 1
    with tempfile.TemporaryDirectory() as folder:
        try:
            titles, listed = read_back(chm, folder)
        except RuntimeError as error:
            print(error)
            return 1
    pages = {}
    for page, title in titles.items():
        pages.setdefault(title, []).append(page)
    missing = 0
    for topic in topics:
        found = pages.get(topic, [])
        if not found:
            print(f"no page: {topic}")
        elif not any(page in listed for page in found):
            print(f"not in the contents: {topic}")
        else:
            continue
        missing += 1
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
