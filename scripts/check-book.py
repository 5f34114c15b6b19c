#!/usr/bin/env python3
"""Reports the share of the book's Hebrew words that hspell recognises.

Usage: check-book.py [--list] FILE...   (default: book/lessons/*.txt)
With --list, prints every word hspell does not know, most frequent first.
"""
import collections, glob, re, subprocess, sys

HEBREW_WORD = re.compile(r"[\u05d0-\u05ea]+(?:[\"'\u05f3\u05f4][\u05d0-\u05ea]+)*")

def words_of(path):
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        if line.startswith("@"):
            parts = line.split(" ", 1)
            if parts[0] in ("@rule", "@back", "@toc"):
                continue
            line = parts[1] if len(parts) > 1 else ""
        for w in HEBREW_WORD.findall(line):
            yield w.replace("\u05f3", "'").replace("\u05f4", '"')

def main(argv):
    listing = "--list" in argv
    files = [a for a in argv if a != "--list"] or sorted(glob.glob("book/lessons/*.txt"))
    words = [w for f in files for w in words_of(f)]
    if not words:
        print("no Hebrew words found")
        return 1
    unique = sorted(set(words))
    data = "\n".join(unique).encode("iso-8859-8", errors="ignore")
    out = subprocess.run(["hspell", "-l"], input=data, capture_output=True).stdout
    unknown = set()
    inlist = False
    for raw in out.decode("iso-8859-8", errors="ignore").splitlines():
        # "hspell -l" lists unknown words after a heading line; without it, one per line.
        if raw.endswith(":") and not raw.startswith("\t"):
            inlist = True
            continue
        if raw.startswith("\t") or raw.startswith("מילה חוקית") or not raw.strip():
            continue
        if inlist:
            unknown.add(raw.strip())
    known = sum(1 for w in words if w not in unknown)
    share = 100.0 * known / len(words)
    print(f"hspell recognises {known} of {len(words)} Hebrew words ({share:.1f}%)")
    if listing:
        counts = collections.Counter(w for w in words if w in unknown)
        for w, n in counts.most_common():
            print(f"{n}\t{w}")
    return 0

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
