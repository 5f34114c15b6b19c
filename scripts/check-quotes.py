#!/usr/bin/env python3
"""Checks every quotation of a verse in the book against the Masoretic consonantal text.

Usage: check-quotes.py [--reference FILE] [--exceptions FILE] [--counts] [LESSON...]
       (defaults: book/reference/tanakh-consonants.tsv, book/quote-exceptions.tsv,
        book/lessons/*.txt)

A quotation is text in double quotes. Its verses come from the citation in parentheses right
after it ("(בראשית ו, ט)", "(כז, לה)", "(פסוק ט)", "(פסוקים ח-ט)", "(שם)"); a quotation of three
words or more without one is looked up in the whole reference, and checked when it matches a
passage closely. Each quotation is compared word by word with the written text and with the
text as read; the closer of the two counts. "..." marks words left out and "וגו'" the rest of
the verse; ה' stands for the Tetragrammaton.

Findings, per lesson and line:
  wrong word / added word / dropped word   the quotation differs from the verse
  spelling                                 a word differs only in the vowel letters ו and י
  citation                                 the cited verse lacks the words; they are elsewhere
  no verse                                 a cited quotation matches no verse at all
Each finding prints the quoted words and the verse's words with the difference in [brackets].
A finding listed in the exceptions file (lesson, quotation, reason; tab-separated) is not
reported. The exit status is 1 when anything is reported, 2 on a usage or input error.
"""
import functools, glob, os, re, sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_REFERENCE = os.path.join(ROOT, "book", "reference", "tanakh-consonants.tsv")
DEFAULT_EXCEPTIONS = os.path.join(ROOT, "book", "quote-exceptions.tsv")

# Hebrew book names (as the lessons write them) and their ids in the reference.
BOOKS = {
    "בראשית": "Gen", "שמות": "Exod", "ויקרא": "Lev", "במדבר": "Num", "דברים": "Deut",
    "יהושע": "Josh", "שופטים": "Judg", "שמואל א": "1Sam", "שמואל ב": "2Sam",
    "מלכים א": "1Kgs", "מלכים ב": "2Kgs", "ישעיהו": "Isa", "ישעיה": "Isa", "ירמיהו": "Jer",
    "ירמיה": "Jer", "יחזקאל": "Ezek", "הושע": "Hos", "יואל": "Joel", "עמוס": "Amos",
    "עובדיה": "Obad", "יונה": "Jonah", "מיכה": "Mic", "נחום": "Nah", "חבקוק": "Hab",
    "צפניה": "Zeph", "חגי": "Hag", "זכריה": "Zech", "מלאכי": "Mal", "תהלים": "Ps",
    "תהילים": "Ps", "משלי": "Prov", "איוב": "Job", "שיר השירים": "Song", "רות": "Ruth",
    "איכה": "Lam", "קהלת": "Eccl", "אסתר": "Esth", "דניאל": "Dan", "עזרא": "Ezra",
    "נחמיה": "Neh", "דברי הימים א": "1Chr", "דברי הימים ב": "2Chr",
}
BOOK_NAMES = {}
for _name, _id in BOOKS.items():
    BOOK_NAMES.setdefault(_id, _name)

LETTER_VALUES = dict(zip("אבגדהוזחטיכלמנסעפצקרשת",
                         [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90,
                          100, 200, 300, 400]))
LETTER_VALUES.update({"ך": 20, "ם": 40, "ן": 50, "ף": 80, "ץ": 90})
HEBREW = "\u05d0-\u05ea"
PREFIX_LETTERS = set("ובהלמשכ")
FINALS = str.maketrans("ךםןףץ", "כמנפצ")
TETRAGRAMMATON = "יהוה"
# Conventional abbreviations the book writes inside quotations, and what they stand for.
ABBREVIATIONS = {"ה'": TETRAGRAMMATON}
OMISSION = "..."
REST_OF_VERSE = "וגו'"
GOOD_MATCH = 0.34       # largest cost per quoted word for a match to count
ADDED_COST = 1.01
DROPPED_COST = 0.99
UNCITED_MATCH = 0.26    # the same for a quotation found without a citation
MIN_UNCITED_WORDS = 3   # shorter quotations without a citation are not looked up


def numeral(text):
    """The value of a Hebrew-letter numeral ("יח", "ט\"ו"), or None."""
    text = text.replace('"', "").replace("'", "").replace("\u05f4", "").replace("\u05f3", "")
    if not text or any(c not in LETTER_VALUES for c in text):
        return None
    return sum(LETTER_VALUES[c] for c in text)


class Reference:
    def __init__(self, path):
        self.ids = []          # verse ids, in order
        self.index = {}        # verse id -> position
        self.written = []      # word lists
        self.read = []
        self.books = set()
        with open(path, encoding="utf-8") as f:
            for raw in f:
                if raw.startswith("#") or not raw.strip():
                    continue
                vid, written, read = raw.rstrip("\n").split("\t")
                self.index[vid] = len(self.ids)
                self.ids.append(vid)
                self.written.append(split_words(written))
                self.read.append(split_words(read))
                self.books.add(vid.split(".")[0])
        self.by_word, self.by_pair = {}, {}
        for i in range(len(self.ids)):
            for text in (self.written[i], self.read[i]):
                keys = [skeleton(w) for w in text]
                for pair in zip(keys, keys[1:]):
                    self.by_pair.setdefault(pair, set()).add(i)
            for w in set(self.written[i]) | set(self.read[i]):
                self.by_word.setdefault(skeleton(w), set()).add(i)

    def position(self, book, chapter, verse):
        return self.index.get(f"{book}.{chapter}.{verse}")

    def last_verse(self, book, chapter):
        v = 1
        while self.position(book, chapter, v + 1) is not None:
            v += 1
        return v if self.position(book, chapter, 1) is not None else None


def split_words(text):
    return [w for w in re.split(r"[\s\u05be]+", text) if w]


@functools.lru_cache(maxsize=None)
def skeleton(word):
    """The word without the vowel letters ו and י after its first letter, finals made plain."""
    w = word.translate(FINALS)
    return w[:1] + w[1:].replace("ו", "").replace("י", "")


def label(ref, first, last):
    """ "בראשית ו, ט" or a range, for a span of verse positions."""
    def parts(i):
        b, c, v = ref.ids[i].split(".")
        return b, int(c), int(v)
    b1, c1, v1 = parts(first)
    b2, c2, v2 = parts(last)
    name = BOOK_NAMES.get(b1, b1)
    if first == last:
        return f"{name} {hebrew_numeral(c1)}, {hebrew_numeral(v1)}"
    if c1 == c2:
        return f"{name} {hebrew_numeral(c1)}, {hebrew_numeral(v1)}-{hebrew_numeral(v2)}"
    return f"{name} {hebrew_numeral(c1)}, {hebrew_numeral(v1)} - {hebrew_numeral(c2)}, {hebrew_numeral(v2)}"


def hebrew_numeral(n):
    out = ""
    for value, letter in ((400, "ת"), (300, "ש"), (200, "ר"), (100, "ק")):
        while n >= value:
            out += letter
            n -= value
    if n == 15:
        return out + "טו"
    if n == 16:
        return out + "טז"
    tens = "יכלמנסעפצ"
    if n >= 10:
        out += tens[n // 10 - 1]
        n %= 10
    if n:
        out += "אבגדהוזחט"[n - 1]
    return out


# ---- quotations in a lesson line -------------------------------------------------------------

def quote_marks(line):
    """Offsets of the double quotes in a line that open or close quotations (not the gershayim
    of an abbreviation such as חז"ל or a numeral such as כ"ז)."""
    marks = []
    for m in re.finditer('"', line):
        i = m.start()
        before = re.search(f"[{HEBREW}]+$", line[:i])
        after = re.match(f"[{HEBREW}]+", line[i + 1:])
        if before and after:
            tail_end = i + 1 + after.end()
            closed = tail_end < len(line) and line[tail_end] == '"'
            prefix = before.group(0)
            if len(after.group(0)) == 1 and not closed:
                continue                      # gershayim: חז"ל, כ"ז, שח"ת
            if not (len(prefix) <= 3 and set(prefix) <= PREFIX_LETTERS):
                continue                      # an abbreviation with a longer tail
        marks.append(i)
    return marks


CITATION = re.compile(r'^[\s.,:;!?]*\(([^()]{1,60})\)')


def quotations(line):
    """(quoted text, citation text or None, offset) for each quotation in a line."""
    marks = quote_marks(line)
    out = []
    for k in range(0, len(marks) - 1, 2):
        a, b = marks[k], marks[k + 1]
        m = CITATION.match(line[b + 1:])
        out.append((line[a + 1:b], m.group(1).strip() if m else None, a))
    return out


def parse_citation(text, context, ref):
    """The span (first, last) of verse positions a citation names, using and updating the
    context (book, chapter, last span) for citations such as "(כז, לה)", "(פסוק ט)", "(שם)".
    Returns None when the parentheses hold no verse citation."""
    text = text.replace("\u05be", "-").replace("\u2013", "-").replace("\u2014", "-")
    context.pop("relative", None)
    context.pop("fallback", None)
    if text in ("שם", "שם שם"):
        return context.get("span")
    book = None
    for name in sorted(BOOKS, key=len, reverse=True):
        if text == name or text.startswith(name + " "):
            book, text = BOOKS[name], text[len(name):].strip()
            break
    m = re.fullmatch(r"(?:פסוק|פסוקים)\s+(\S+?)(?:\s*-\s*(\S+))?", text)
    if m and book is None:
        book, c1 = context.get("book", "Gen"), context.get("chapter", 1)
        v1, v2 = numeral(m.group(1)), numeral(m.group(2) or m.group(1))
        c2 = c1
        context["relative"] = (book, v1, v2)
    else:
        m = re.fullmatch(r"(\S+),\s*(\S+?)(?:\s*-\s*(?:(\S+),\s*)?(\S+))?", text)
        if not m:
            return None
        c1, v1 = numeral(m.group(1)), numeral(m.group(2))
        c2 = numeral(m.group(3)) if m.group(3) else c1
        v2 = numeral(m.group(4)) if m.group(4) else v1
        if book is None:
            # A chapter and verse alone: the book cited last, or else the book this one is about.
            book = context.get("book", "Gen")
            if book != "Gen" and None not in (c1, v1, c2, v2):
                g1, g2 = ref.position("Gen", c1, v1), ref.position("Gen", c2, v2)
                if g1 is not None and g2 is not None and g1 <= g2:
                    context["fallback"] = (g1, g2)
    if None in (c1, v1, c2, v2):
        return None
    first, last = ref.position(book, c1, v1), ref.position(book, c2, v2)
    context.update(book=book, chapter=c2)
    if first is None or last is None or last < first:
        span = ("missing", f"{BOOK_NAMES.get(book, book)} {c1}:{v1}-{c2}:{v2}")
    else:
        span = (first, last)
    context["span"] = span
    return span


def relative_span(ref, runs, nwords, relative, span, context):
    """A citation by verse number alone ("(פסוק ד)") refers to the chapter under discussion,
    which the lesson does not always name just before: the verse of that number in the chapter
    whose words fit best."""
    book, v1, v2 = relative
    if span[0] != "missing":
        r = match_runs(runs, Passage(ref, *span))
        if r and r[0] / nwords <= GOOD_MATCH:
            return span                 # the chapter under discussion is the one cited
    best = None
    for b in dict.fromkeys((book, "Gen")):
        chapter = 1
        while ref.position(b, chapter, 1) is not None:
            first, last = ref.position(b, chapter, v1), ref.position(b, chapter, v2)
            if first is not None and last is not None and first <= last:
                r = match_runs(runs, Passage(ref, first, last))
                if r and (best is None or r[0] < best[0]):
                    best = (r[0], b, chapter, (first, last))
            chapter += 1
    if best and best[0] / nwords <= GOOD_MATCH:
        context.update(book=best[1], chapter=best[2], span=best[3])
        return best[3]
    return span


def quote_segments(quoted):
    """The quoted words in runs: "..." splits a run, "וגו'" ends one. Returns a list of runs,
    each a list of (word as compared, word as written, index of its token in the quotation)."""
    text = quoted.replace("\u2026", OMISSION).replace("\u05f3", "'").replace("\u05f4", '"')
    runs = [[]]
    for n, token in enumerate(re.split(r"[\s\u05be\-]+", text)):
        if not token:
            continue
        if OMISSION in token:
            left, _, right = token.partition(OMISSION)
            w = clean(left)
            if w:
                runs[-1].append(w + (n,))
            runs.append([])
            w = clean(right.replace(OMISSION, ""))
            if w:
                runs[-1].append(w + (n,))
            continue
        stripped = token.strip(".,;:!?()[]")
        if stripped in (REST_OF_VERSE, "וגו"):
            runs.append([])
            continue
        w = clean(token)
        if w:
            runs[-1].append(w + (n,))
    return [r for r in runs if r]


def clean(token):
    stripped = token.strip(".,;:!?()[]")
    for short, full in ABBREVIATIONS.items():
        # also with prefix letters: לה', בה', וה'
        prefix = stripped[: len(stripped) - len(short)]
        if stripped.endswith(short) and len(prefix) <= 3 and set(prefix) <= PREFIX_LETTERS:
            return (prefix + full, stripped)
    word = re.sub(f"[^{HEBREW}]", "", stripped)
    return (word, stripped) if word else None


# ---- alignment -------------------------------------------------------------------------------

SAME, SPELLING, WRONG, ADDED, DROPPED = "same", "spelling", "wrong", "added", "dropped"


@functools.lru_cache(maxsize=None)
def word_cost(q, alternatives, first=False):
    """The cheapest way of quoting one of the alternatives (as written, as read)."""
    return min((word_cost1(q, v, first) for v in alternatives), key=lambda c: c[0])


def word_cost1(q, v, first=False):
    """Cost and kind of quoting the verse's word v as q. The first word of a quotation may
    leave out the verse's prefix letters (ו, ה, ב...) or add one, to fit the sentence
    around it."""
    if q == v:
        return 0.0, SAME
    # In the Torah the pronoun "she" is written הוא and read היא throughout, with no note
    # in the margin; the book writes it as read.
    if v.endswith("הוא") and q == v[:-3] + "היא":
        return 0.0, SAME
    if first:
        for k in (1, 2):
            # the verse's prefix left out, or one added to the quoted word
            for shorter_q, shorter_v, prefix in ((q, v[k:], v[:k]), (q[k:], v, q[:k])):
                if min(len(shorter_q), len(shorter_v)) > 1 and set(prefix) <= PREFIX_LETTERS:
                    c, kind = word_cost1(shorter_q, shorter_v)
                    if kind != WRONG:
                        return c, kind
    if q.translate(FINALS) == v.translate(FINALS):
        return 0.0, SAME
    if skeleton(q) == skeleton(v):
        return 0.25, SPELLING
    return 1.0, WRONG


def align(quote, passage):
    """Best placement of the quoted words inside the passage (free start and end in the
    passage). Returns (cost, ops, start, end) with ops a list of (kind, quoted, verse)."""
    m, n = len(quote), len(passage)
    INF = float("inf")
    cost = [[0.0] * (n + 1)] + [[INF] * (n + 1) for _ in range(m)]
    back = [[None] * (n + 1) for _ in range(m + 1)]
    for i in range(1, m + 1):
        cost[i][0] = i * ADDED_COST
        back[i][0] = "up"
        for j in range(1, n + 1):
            c, _ = word_cost(quote[i - 1], passage[j - 1], i == 1)
            best, how = cost[i - 1][j - 1] + c, "diag"
            # A word the verse does not have costs a little more than a changed word, and a
            # word left out a little less, so that a tie reads as the simpler story.
            if cost[i - 1][j] + ADDED_COST < best:
                best, how = cost[i - 1][j] + ADDED_COST, "up"
            if cost[i][j - 1] + DROPPED_COST < best:
                best, how = cost[i][j - 1] + DROPPED_COST, "left"  # a word of the verse left out
            cost[i][j], back[i][j] = best, how
    end = min(range(n + 1), key=lambda j: (cost[m][j], j))
    ops, i, j = [], m, end
    while i > 0:
        how = back[i][j]
        if how == "diag":
            _, kind = word_cost(quote[i - 1], passage[j - 1], i == 1)
            ops.append((kind, i - 1, j - 1))
            i, j = i - 1, j - 1
        elif how == "up":
            ops.append((ADDED, i - 1, None))
            i -= 1
        else:
            ops.append((DROPPED, None, j - 1))
            j -= 1
    ops.reverse()
    return cost[m][end], ops, j, end


class Passage:
    """Consecutive verses as one word list, written and read, with each word's verse."""

    def __init__(self, ref, first, last):
        self.first, self.last = first, last
        # Each word of the passage is a tuple of the ways it may be quoted: as written and,
        # where the reading differs word for word, as read. Verses whose reading has other
        # words altogether are also tried as read, in a second text.
        words, owner, regrouped = [], [], False
        for i in range(first, last + 1):
            w, r = ref.written[i], ref.read[i]
            if len(w) == len(r):
                words += [(a,) if a == b else (a, b) for a, b in zip(w, r)]
            else:
                words += [(a,) for a in w]
                regrouped = True
            owner += [i] * len(w)
        self.texts = [(words, owner)]
        if regrouped:
            words, owner = [], []
            for i in range(first, last + 1):
                words += [(a,) for a in ref.read[i]]
                owner += [i] * len(ref.read[i])
            self.texts.append((words, owner))


def match_runs(runs, passage):
    """Aligns each run with the passage; the text (written or read) that fits better counts.
    Returns (cost, per-run results, which text, verses touched)."""
    best = None
    for t, (words, owner) in enumerate(passage.texts):
        if not words:
            continue
        total, results, verses = 0.0, [], set()
        for run in runs:
            c, ops, s, e = align([w[0] for w in run], words)
            total += c
            results.append((ops, s, e))
            verses |= {owner[k] for k in range(s, e)}
        if best is None or total < best[0]:
            best = (total, results, t, verses)
    return best


# ---- the check -------------------------------------------------------------------------------

class Finding:
    def __init__(self, path, lineno, kind, quoted, text, kinds=()):
        self.path, self.lineno, self.kind, self.quoted, self.text = path, lineno, kind, quoted, text
        self.kinds = list(kinds)      # per-word differences: wrong, added, dropped, spelling
        self.edits, self.offset = [], None


def candidates(ref, runs, limit=10):
    """Verse positions that share most pairs of adjacent words, then most rare words, with
    the quotation. Pairs find short quotations of common words ("עם בני ישראל")."""
    score = {}
    for run in runs:
        keys = [skeleton(w[0]) for w in run]
        for pair in zip(keys, keys[1:]):
            for i in ref.by_pair.get(pair, ()):
                score[i] = score.get(i, 0) + 1.0
        for w in set(keys):
            hits = ref.by_word.get(w, ())
            if len(hits) > 2000:
                continue                              # too common to tell verses apart
            weight = 1.0 / (1 + len(hits)) ** 0.5
            for i in hits:
                score[i] = score.get(i, 0) + weight
    return sorted(score, key=lambda i: -score[i])[:limit]


def best_anywhere(ref, runs, nwords, good):
    best = None
    for i in candidates(ref, runs):
        lo, hi = max(0, i - 1), min(len(ref.ids) - 1, i + 1)
        # keep the window inside one book
        while ref.ids[lo].split(".")[0] != ref.ids[i].split(".")[0]:
            lo += 1
        while ref.ids[hi].split(".")[0] != ref.ids[i].split(".")[0]:
            hi -= 1
        p = Passage(ref, lo, hi)
        r = match_runs(runs, p)
        if r and (best is None or r[0] < best[0][0]):
            best = (r, p)
    if best and best[0][0] / nwords <= good:
        return best
    return None


def describe(ref, runs, result, passage):
    """Per-word findings and the two lines an editor needs: the quotation with its
    differences marked, and the verse's words."""
    _, results, t, verses = result
    words, owner = passage.texts[t]
    marked, kinds, edits = [], [], []
    for run, (ops, s, e) in zip(runs, results):
        if marked:
            marked.append("...")
        for kind, qi, vi in ops:
            if kind == SAME:
                marked.append(run[qi][1])
            elif kind in (SPELLING, WRONG):
                marked.append(f"[{run[qi][1]} -> {'/'.join(words[vi])}]")
                kinds.append(kind)
                same = [v for v in words[vi] if skeleton(v) == skeleton(run[qi][0])]
                if kind == SPELLING and same:
                    edits.append((run[qi][2], run[qi][1], same[0]))
            elif kind == ADDED:
                marked.append(f"[+{run[qi][1]}]")
                kinds.append(ADDED)
            else:
                marked.append(f"[-{'/'.join(words[vi])}]")
                kinds.append(DROPPED)
    first, last = min(verses), max(verses)
    verse_words = " ".join(w[0] for w, o in zip(words, owner) if first <= o <= last)
    which = " (as read)" if t == 1 else ""
    return kinds, " ".join(marked), f"{label(ref, first, last)}{which}: {verse_words}", edits


def prev_quote_ends_at(line, quote, pos):
    """Whether the parenthesis at pos is the citation of this quotation."""
    quoted, citation, start = quote
    end = start + len(quoted) + 2
    return citation is not None and pos >= end and not line[end:pos].strip(" .,:;!?")


def check_lesson(path, ref):
    findings, context = [], {}
    name = os.path.basename(path)
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for lineno, line in enumerate(lines, 1):
        if not line or line.startswith("#"):
            continue
        # A citation outside quotation marks, or a heading such as "@left בראשית טו", still sets
        # the chapter that "(פסוק ט)" refers to.
        heading = re.fullmatch(r"@left (\S+) (\S+)", line)
        if heading and heading.group(1) in BOOKS and numeral(heading.group(2)):
            context.update(book=BOOKS[heading.group(1)], chapter=numeral(heading.group(2)))
        quotes = quotations(line)
        loose = [(m.start(), m.group(1)) for m in re.finditer(r"\(([^()]{1,60})\)", line)]
        events = [(a, q) for q in quotes for a in [q[2]]]
        events += [(pos, None, text) for pos, text in loose]
        for event in sorted(events, key=lambda e: e[0]):
            if event[1] is None:
                if not any(prev_quote_ends_at(line, q, event[0]) for q in quotes):
                    parse_citation(event[2], context, ref)
                continue
            quoted, citation, offset = event[1]
            runs = quote_segments(quoted)
            nwords = sum(len(r) for r in runs)
            span = parse_citation(citation, context, ref) if citation else None
            fallback = context.get("fallback") if citation else None
            relative = context.get("relative") if citation else None
            if span and relative:
                span = relative_span(ref, runs, nwords, relative, span, context)
            if not runs:
                continue
            if span is None and nwords < MIN_UNCITED_WORDS:
                continue
            result = None
            if span:
                tried = [sp for sp in (span, fallback) if sp and sp[0] != "missing"]
                fits = [(match_runs(runs, Passage(ref, *sp)), Passage(ref, *sp)) for sp in tried]
                fits = [f for f in fits if f[0]]
                cited = min(fits, key=lambda f: f[0][0]) if fits else None
                if cited and cited[0][0] / nwords <= GOOD_MATCH:
                    result = cited
                    if cited[1].first != span[0] and fallback:
                        context.update(book="Gen", span=(cited[1].first, cited[1].last))
                else:
                    anywhere = best_anywhere(ref, runs, nwords, GOOD_MATCH)
                    if anywhere:
                        kinds, marked, verse, edits = describe(ref, runs, anywhere[0], anywhere[1])
                        findings.append(Finding(name, lineno, "citation", quoted,
                                                f"cited as ({citation}), the words are in "
                                                f"{verse.split(':')[0]}\n"
                                                f"    quoted: {marked}\n    verse:  {verse}"))
                        result = anywhere
                    elif not cited:
                        findings.append(Finding(name, lineno, "no verse", quoted,
                                                f"the citation ({citation}) names no verse in "
                                                f"the reference"))
                        continue
                    else:
                        p = cited[1]
                        findings.append(Finding(name, lineno, "no verse", quoted,
                                                f"cited as ({citation}); no verse has these words\n"
                                                f"    quoted: {quoted}\n"
                                                f"    cited:  {label(ref, p.first, p.last)}: "
                                                f"{' '.join(w[0] for w in p.texts[0][0])}"))
                        continue
            else:
                result = best_anywhere(ref, runs, nwords, UNCITED_MATCH)
                if not result:
                    continue
            kinds, marked, verse, edits = describe(ref, runs, result[0], result[1])
            if any(k != SPELLING for k in kinds):
                kind = "words"
            elif kinds:
                kind = "spelling"
            else:
                continue
            detail = ", ".join(f"{kinds.count(k)} {k}" for k in (WRONG, ADDED, DROPPED, SPELLING)
                               if kinds.count(k))
            findings.append(Finding(name, lineno, kind, quoted,
                                    f"{detail}\n    quoted: {marked}\n    verse:  {verse}", kinds))
            findings[-1].edits, findings[-1].offset = edits, offset
    return findings


def load_exceptions(path):
    excepted = {}
    if not os.path.exists(path):
        return excepted
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            raw = raw.rstrip("\n")
            if not raw.strip() or raw.startswith("#"):
                continue
            parts = raw.split("\t")
            if len(parts) != 3 or not parts[2].strip():
                raise ValueError(f"{path}:{n}: want LESSON<TAB>QUOTATION<TAB>REASON")
            excepted[(parts[0].strip(), parts[1].strip())] = parts[2].strip()
    return excepted


def main(argv):
    reference, exceptions, show_counts, files = DEFAULT_REFERENCE, DEFAULT_EXCEPTIONS, False, []
    it = iter(argv)
    for a in it:
        if a == "--reference":
            reference = next(it, None)
        elif a == "--exceptions":
            exceptions = next(it, None)
        elif a == "--counts":
            show_counts = True
        elif a.startswith("-"):
            print(__doc__, file=sys.stderr)
            return 2
        else:
            files.append(a)
    if reference is None or exceptions is None:
        print(__doc__, file=sys.stderr)
        return 2
    whole_book = not files
    files = files or sorted(glob.glob(os.path.join(ROOT, "book", "lessons", "*.txt")))
    try:
        ref = Reference(reference)
        excepted = load_exceptions(exceptions)
    except (OSError, ValueError) as e:
        print(f"check-quotes: {e}", file=sys.stderr)
        return 2
    used = set()
    totals = {"wrong words": 0, "spelling": 0, "citation": 0, "no verse": 0}
    reported = 0
    for path in files:
        findings = check_lesson(path, ref)
        lesson = os.path.splitext(os.path.basename(path))[0]
        for f in findings:
            key = (lesson, f.quoted.strip())
            if key in excepted:
                used.add(key)
                continue
            reported += 1
            print(f"{f.path}:{f.lineno}: {f.kind}: \"{f.quoted}\" {f.text}")
            if f.kind in ("citation", "no verse"):
                totals[f.kind] += 1
            totals["spelling"] += f.kinds.count(SPELLING)
            totals["wrong words"] += len(f.kinds) - f.kinds.count(SPELLING)
    for key in sorted(set(excepted) - used) if whole_book else ():
        print(f"{exceptions}: exception no longer needed: {key[0]}\t{key[1]}")
        reported += 1
    if show_counts or reported:
        print(f"quotations: {totals['wrong words']} wrong, added or dropped words; "
              f"{totals['spelling']} spelling-only differences; {totals['citation']} wrong citations; "
              f"{totals['no verse']} quotations matching no verse; {len(used)} excepted")
    return 1 if reported else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
