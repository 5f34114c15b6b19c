#!/usr/bin/env python3
"""The quotation check passes on the book as it is, and fails, naming the lesson, the line and
the difference, on quotations that have been spoiled in a copy."""
import os, subprocess, sys, tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check-quotes.py")
failures = []


def run(*args):
    r = subprocess.run([sys.executable, CHECK, *args], capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def expect(cond, what, output=""):
    if not cond:
        failures.append(f"{what}\n{output}")


# The whole book, with its exception list: nothing to report.
status, out = run()
expect(status == 0, "the book's quotations should all match their verses", out)

# A planted wrong word in a real lesson is reported with its lesson and line.
lesson = os.path.join(ROOT, "book", "lessons", "06.txt")
text = open(lesson, encoding="utf-8").read()
good = "\"ויזכר אלהים את נח ואת כל החיה"
assert good in text, "the fixture verse is no longer in lesson 06"
lineno = text[: text.index(good)].count("\n") + 1
with tempfile.TemporaryDirectory() as tmp:
    copy = os.path.join(tmp, "06.txt")
    with open(copy, "w", encoding="utf-8") as f:
        f.write(text.replace(good, "\"ויזכר אלהים את אברהם ואת כל החיה"))
    status, out = run(copy)
    expect(status == 1, "a planted wrong word should fail the check", out)
    expect(f"06.txt:{lineno}: words:" in out and "[אברהם -> נח]" in out,
           "the report should name the line and mark the wrong word", out)

    # One line per kind of fault; the line that is right, or shortened as the book marks it,
    # must stay silent.
    cases = [
        ("\"ויאמר אלהים יהי אור ויהי אור\" (בראשית א, ג).", None),
        ("\"בראשית ברא אלהים ... השמים ואת הארץ\" (בראשית א, א).", None),
        ("\"ויבן נח מזבח לה' ויקח מכל הבהמה הטהורה וגו'\" (בראשית ח, כ).", None),
        ("\"ויאמר אלוהים יהי אור ויהי אור\" (בראשית א, ג).", "spelling: "),
        ("\"ויאמר אלהים יהי אור גדול ויהי אור\" (בראשית א, ג).", "[+גדול]"),
        ("\"ויאמר אלהים יהי ויהי אור\" (בראשית א, ג).", "[-אור]"),
        ("\"ויאמר אלהים יהי אור ויהי אור\" (בראשית א, ד).", "citation: "),
        ("\"שמחה רבה בלב כל הילדים\" (בראשית א, ג).", "no verse: "),
        ("\"וירא אלהים את האור כי טוב מאוד\" (פסוק ד).", "words: "),
        ("ויש שכתבו \"וירא אלהים את האור כי רע\" בלי מראה מקום.", "[רע -> טוב]"),
        ("\"ויקרא אלהים לאור יום\" (בראשית א, ה - ב, ב).", None),
        # "she", written הוא in the Torah, is quoted as read
        ("\"האשה אשר נתתה עמדי היא נתנה לי מן העץ ואכל\" (בראשית ג, יב).", None),
        # the first word's prefix fits the sentence
        ("העבד נתן לה ב\"כלי כסף וכלי זהב ובגדים\".", None),
        # a verse number alone refers to the chapter the heading names
        ("@left בראשית טו", None),
        ("\"ויוצא אתו החוצה ויאמר הבט נא השמימה\" (פסוק ה).", None),
        ("\"ויוצא אתו החוצה ויאמר הבט נא הימה\" (פסוק ה).", "[הימה -> השמימה]"),
    ]
    fixture = os.path.join(tmp, "99.txt")
    with open(fixture, "w", encoding="utf-8") as f:
        f.write("@title בדיקה\n" + "\n".join(line for line, _ in cases) + "\n")
    status, out = run(fixture)
    expect(status == 1, "the spoiled fixture should fail the check", out)
    for n, (line, finding) in enumerate(cases, 2):
        reported = [l for l in out.splitlines() if l.startswith(f"99.txt:{n}: ")]
        block = out.split(f"99.txt:{n}: ", 1)[1].split("\n99.txt:", 1)[0] if reported else ""
        if finding is None:
            expect(not reported, f"line {n} is a right quotation: {line}", out)
        else:
            expect(reported and finding in f"{reported[0]}\n{block}",
                   f"line {n} should be reported with {finding!r}: {line}", out)

    # An exception for a quotation silences exactly that quotation.
    exceptions = os.path.join(tmp, "exceptions.tsv")
    with open(exceptions, "w", encoding="utf-8") as f:
        f.write("06\tויזכר אלהים את אברהם ואת כל החיה ואת כל הבהמה אשר אתו בתבה ויעבר אלהים "
                "רוח על הארץ וישכו המים\ta test\n")
    status, out = run("--exceptions", exceptions, copy)
    expect(status == 0, "an excepted quotation should not be reported", out)

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
