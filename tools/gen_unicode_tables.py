#!/usr/bin/env python3
"""Generates platform/text/unicode_tables.{h,cpp} from the Unicode Character Database.

velnor-convert's UTF-8 mode maps by Unicode's own pairs, all read from
UnicodeData.txt (Debian's unicode-data package):

  width  the <wide> and <narrow> compatibility decompositions, both ways:
         FF3C <wide> 005C makes \\ widen to U+FF3C and U+FF3C narrow to \\;
         FF76 <narrow> 30AB makes U+FF76 widen to U+30AB and U+30AB narrow
         to U+FF76;
  kana   every HIRAGANA ... character with a KATAKANA ... namesake;
  case   the simple upper and lower case mappings (fields 12 and 13);
  voiced the canonical decompositions into a kana and U+3099 or U+309A,
         which join a kana and a following mark when widening and split
         one when narrowing.

Before writing, every choice of rules is worked through once (widen, kana,
narrow, case, and every kana joined with a mark) to check what the engine
assumes: no form is longer than six bytes, no form is more than three times
as long as the text it replaces, and few enough kana join a mark.

Usage: tools/gen_unicode_tables.py [UnicodeData.txt]
       tools/gen_unicode_tables.py --check [UnicodeData.txt]
           exit 1 unless the two files hold what this script writes
"""

import itertools
import os
import sys

DEFAULT_DATA = "/usr/share/unicode/UnicodeData.txt"
VOICED, SEMI_VOICED = 0x3099, 0x309A

# The spacing marks ゛ and ゜ have no narrow form in the database; Japanese
# text writes them where the combining marks belong, so they narrow to ﾞ and
# ﾟ as the combining marks do. Nothing widens to them.
SPACING_MARKS_NARROWED = {0x309B: 0xFF9E, 0x309C: 0xFF9F}

# A form is at most this many bytes, and at most this many times the bytes it
# replaces (velnor-convert sizes its result buffer by it).
LONGEST_FORM = 6
LARGEST_GROWTH = 3
# A kana that joins a following mark has a slot in one byte.
MOST_JOINING = 255


class Database:
    def __init__(self, path):
        self.names = {}
        self.widen, self.narrow = {}, {}
        self.upper, self.lower = {}, {}
        self.compose = {}  # (base, mark) -> composed
        with open(path, encoding="ascii") as data:
            for line in data:
                fields = line.rstrip("\n").split(";")
                code = int(fields[0], 16)
                self.names[fields[1]] = code
                self.read_decomposition(code, fields[5].split())
                if fields[12]:
                    self.upper[code] = int(fields[12], 16)
                if fields[13]:
                    self.lower[code] = int(fields[13], 16)
        for code, narrow in SPACING_MARKS_NARROWED.items():
            add(self.narrow, code, narrow)
        self.katakana, self.hiragana = {}, {}
        for name, code in self.names.items():
            if name.startswith("HIRAGANA "):
                katakana = self.names.get("KATAKANA " + name[len("HIRAGANA "):])
                if katakana is not None:
                    add(self.katakana, code, katakana)
                    add(self.hiragana, katakana, code)
        self.split = {composed: pair for pair, composed in self.compose.items()}
        check_width_pairs(self)

    def read_decomposition(self, code, parts):
        if len(parts) == 2 and parts[0] in ("<wide>", "<narrow>"):
            other = int(parts[1], 16)
            # The <wide> character is the wide one of its pair, the <narrow>
            # character the narrow one.
            wide, narrow = (code, other) if parts[0] == "<wide>" else (other, code)
            add(self.widen, narrow, wide)
            add(self.narrow, wide, narrow)
        elif len(parts) == 2 and not parts[0].startswith("<"):
            base, mark = (int(p, 16) for p in parts)
            if mark in (VOICED, SEMI_VOICED):
                self.compose[(base, mark)] = code


def add(table, key, value):
    if key in table:
        sys.exit(f"U+{key:04X} has two counterparts: U+{table[key]:04X} and U+{value:04X}")
    table[key] = value


def check_width_pairs(db):
    # A character is narrow or wide, never both, so that widening and
    # narrowing each take one step.
    both = set(db.widen) & set(db.narrow)
    if both:
        sys.exit("both narrow and wide: " + " ".join(f"U+{u:04X}" for u in sorted(both)))


class Rules:
    """One choice of the three rule groups, worked out as the engine does."""

    def __init__(self, db, width, kana, case):
        self.db, self.width, self.kana, self.case = db, width, kana, case

    def after_widening(self, u):
        db = self.db
        if self.kana == "katakana":
            u = db.katakana.get(u, u)
        elif self.kana == "hiragana":
            u = db.hiragana.get(u, u)
        chars = [u]
        if self.width == "half":
            if u in db.narrow:
                chars = [db.narrow[u]]
            elif u in db.split and db.split[u][0] in db.narrow:
                base, mark = db.split[u]
                chars = [db.narrow[base], db.narrow.get(mark, mark)]
        case = db.upper if self.case == "upper" else db.lower if self.case == "lower" else {}
        return [case.get(c, c) for c in chars]

    def widened(self, u):
        return self.db.widen.get(u, u) if self.width == "full" else u

    def form(self, u):
        return self.after_widening(self.widened(u))

    def joined(self, u, mark):
        """The form of u followed by a mark, or None when they do not join."""
        composed = self.db.compose.get((self.widened(u), mark))
        return None if composed is None else self.after_widening(composed)


def utf8_length(chars):
    return len("".join(map(chr, chars)).encode("utf-8"))


# The marks that join a kana before them when widening: ﾞ ゛ ゙ and ﾟ ゜ ゚.
JOINING_MARKS = {VOICED: (0xFF9E, 0x309B, 0x3099), SEMI_VOICED: (0xFF9F, 0x309C, 0x309A)}


def check_forms(db):
    """Returns the largest growth of any form; exits when an assumption fails."""
    mapped = set(db.widen) | set(db.narrow) | set(db.katakana) | set(db.hiragana)
    mapped |= set(db.upper) | set(db.lower) | set(db.split) | {b for b, _ in db.compose}
    growth = 1.0
    for width, kana, case in itertools.product(
            ("keep", "half", "full"), ("keep", "katakana", "hiragana"), ("keep", "lower", "upper")):
        rules = Rules(db, width, kana, case)
        joining = 0
        for u in sorted(mapped):
            texts = [([u], rules.form(u))]
            joins = False
            for mark, marks in JOINING_MARKS.items():
                form = rules.joined(u, mark)
                if form is not None:
                    joins = True
                    texts += [([u, m], form) for m in marks]
            joining += joins
            for source, form in texts:
                length = utf8_length(form)
                if length > LONGEST_FORM:
                    sys.exit(f"U+{u:04X} maps to {length} bytes with {width}/{kana}/{case}")
                growth = max(growth, length / utf8_length(source))
        if joining > MOST_JOINING:
            sys.exit(f"{joining} kana join a mark with {width}/{kana}/{case}")
    if growth > LARGEST_GROWTH:
        sys.exit(f"a form grows {growth} times, more than {LARGEST_GROWTH}")
    return growth, max(mapped)


HEADER = """\
// Generated by tools/gen_unicode_tables.py from UnicodeData.txt {version}. Do not edit.
#pragma once

#include <cstddef>

// Unicode's width, kana and case pairs, each list sorted by `from`.
namespace unicode_tables {{

// The version of the Unicode Character Database these tables come from.
inline constexpr const char* kVersion = "{version}";

struct CodePair {{
    char32_t from;
    char32_t to;
}};

// A kana and a combining voiced (U+3099) or semi-voiced (U+309A) mark, and
// the one character they make; sorted by `composed`.
struct VoicedKana {{
    char32_t base;
    char32_t mark;
    char32_t composed;
}};

// The narrow characters of the <wide> and <narrow> pairs to their wide ones.
inline constexpr std::size_t kWidenCount = {widen};
extern const CodePair kWiden[kWidenCount];
// The reverse, and the spacing marks ゛ ゜ to ﾞ ﾟ.
inline constexpr std::size_t kNarrowCount = {narrow};
extern const CodePair kNarrow[kNarrowCount];
// Hiragana to the katakana of the same name, and the reverse.
inline constexpr std::size_t kKanaCount = {kana};
extern const CodePair kToKatakana[kKanaCount];
extern const CodePair kToHiragana[kKanaCount];
// The simple case mappings.
inline constexpr std::size_t kUpperCount = {upper};
extern const CodePair kToUpper[kUpperCount];
inline constexpr std::size_t kLowerCount = {lower};
extern const CodePair kToLower[kLowerCount];
inline constexpr std::size_t kVoicedKanaCount = {voiced};
extern const VoicedKana kVoicedKana[kVoicedKanaCount];

// Every character that any list maps, composes or splits is below this.
inline constexpr char32_t kMappedLimit = 0x{limit:X};
// No form of a character, or of a kana joined with a mark, is more than this
// many times as long in UTF-8 (ASCII widened, a becomes ａ).
inline constexpr std::size_t kLargestGrowth = {growth};

}} // namespace unicode_tables
"""


def pairs_array(w, name, table):
    w(f"const CodePair {name}[{len(table)}] = {{\n")
    items = [f"{{0x{k:04X}, 0x{v:04X}}}" for k, v in sorted(table.items())]
    for i in range(0, len(items), 5):
        w("    " + ", ".join(items[i:i + 5]) + ",\n")
    w("};\n\n")


def version_of(path):
    # Debian keeps the database's version in the ReadMe beside it.
    readme = os.path.join(os.path.dirname(path), "ReadMe.txt")
    try:
        with open(readme, encoding="utf-8") as text:
            for line in text:
                if "Version" in line and "of the Unicode Standard" in line:
                    return line.split("Version")[1].split()[0]
    except OSError:
        pass
    return "(version unknown)"


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [arg for arg in args if arg != "--check"]
    if len(args) > 1 or any(arg.startswith("-") for arg in args):
        sys.exit(__doc__)
    path = args[0] if args else DEFAULT_DATA
    db = Database(path)
    growth, last = check_forms(db)
    if growth != int(growth):
        sys.exit(f"growth {growth} is not whole")
    version = version_of(path)
    out_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "text")

    header = HEADER.format(
        version=version, widen=len(db.widen), narrow=len(db.narrow), kana=len(db.katakana),
        upper=len(db.upper), lower=len(db.lower), voiced=len(db.compose),
        limit=last + 1, growth=int(growth))

    text = []
    w = text.append
    w(f"// Generated by tools/gen_unicode_tables.py from UnicodeData.txt {version}. "
      "Do not edit.\n")
    w("// clang-format off\n")
    w('#include "text/unicode_tables.h"\n\n')
    w("namespace unicode_tables {\n\n")
    pairs_array(w, "kWiden", db.widen)
    pairs_array(w, "kNarrow", db.narrow)
    pairs_array(w, "kToKatakana", db.katakana)
    pairs_array(w, "kToHiragana", db.hiragana)
    pairs_array(w, "kToUpper", db.upper)
    pairs_array(w, "kToLower", db.lower)
    w(f"const VoicedKana kVoicedKana[{len(db.compose)}] = {{\n")
    voiced = [f"{{0x{base:04X}, 0x{mark:04X}, 0x{composed:04X}}}"
              for (base, mark), composed in sorted(db.compose.items(), key=lambda i: i[1])]
    for i in range(0, len(voiced), 3):
        w("    " + ", ".join(voiced[i:i + 3]) + ",\n")
    w("};\n\n")
    w("} // namespace unicode_tables\n")

    wanted = {"unicode_tables.h": header, "unicode_tables.cpp": "".join(text)}
    if check:
        stale = []
        for name, content in wanted.items():
            with open(os.path.join(out_dir, name), encoding="utf-8") as existing:
                if existing.read() != content:
                    stale.append(name)
        if stale:
            sys.exit(f"{' and '.join(stale)} out of date with UnicodeData.txt {version}: "
                     f"run {os.path.basename(__file__)}")
        return
    for name, content in wanted.items():
        with open(os.path.join(out_dir, name), "w", encoding="utf-8") as out:
            out.write(content)
    print(f"largest growth {growth:g}, mapped below U+{last + 1:04X}", file=sys.stderr)


if __name__ == "__main__":
    main()
