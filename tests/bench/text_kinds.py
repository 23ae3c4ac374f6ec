"""Deterministic Japanese benchmark texts of three kinds, in UTF-8.

ascii  English words, code and numbers with now and then a Japanese word:
       about nine bytes in ten are ASCII, as in logs, sources and mail.
kana   hiragana, full- and half-width katakana with voiced marks, and
       punctuation, with a little kanji and Latin.
mixed  everyday writing: the word mixture of mixed_japanese_text.cpp.

Every character is in CP932. Usage: text_kinds.py KIND BYTES [utf-8|cp932] > text
(the same text for every run).
"""

import random
import sys

WORDS = {
    "hiragana": ["これは", "ですが", "ありがとう", "ございます", "ばあい", "でしょう", "について",
                 "がっこう", "ぱそこん", "ようやく", "ずっと", "みんなで", "ゞ", "を", "に", "は",
                 "が", "の"],
    "kanji": ["日本語", "変換", "文字列", "漢字", "今日", "東京都", "会議", "資料", "確認", "予定"],
    "katakana": ["コンピュータ", "ソフトウェア", "データベース", "ヴァイオリン", "ガイド", "パスワード",
                 "ヾ", "サーバー"],
    "halfkana": ["ｺﾝﾋﾟｭｰﾀ", "ﾃﾞｰﾀ", "ｶﾞｲﾄﾞ", "ﾊﾟｽﾜｰﾄﾞ", "ｳﾞｧｲｵﾘﾝ", "ﾜﾞ", "ｱｲｳｴｵ"],
    "latin": ["hello", "Velnor", "2024", "test-case", "A4", "OK", "PDF", "e-mail", "x=1;"],
    "fullwidth": ["ＡＢＣ", "１２３", "ｗｏｒｌｄ", "ＰＤＦ", "ΑΒΓ", "Ⅲ", "＠＃"],
    "punctuation": ["、", "。", "「", "」", "・", "ー", "！", "？", "　", " ", "（", "）", "“", "”"],
    "english": ["the ", "of ", "and ", "to ", "in ", "is ", "that ", "for ", "with ", "file ",
                "server ", "error ", "value ", "return ", "config ", "user ", "Linux ", "HTTP ",
                "200 ", "0x1F ", "2024-06-01 ", "12:34:56 ", "id=42 ", "path/to/data.txt ",
                "if (n > 0) { ", "} ", "f(x, y); ", "\"quoted\" ", "it's ", "[INFO] ",
                "#include <stdio.h> ", "~/.config ", "a+b*c ", "50% ", "@home ", "$PATH "],
}

# Weights per word group, out of 100.
KINDS = {
    "ascii": {"english": 82, "latin": 4, "hiragana": 6, "kanji": 4, "katakana": 2,
              "punctuation": 2},
    "kana": {"hiragana": 42, "katakana": 24, "halfkana": 18, "punctuation": 10, "kanji": 4,
             "latin": 1, "fullwidth": 1},
    "mixed": {"hiragana": 34, "kanji": 20, "katakana": 15, "halfkana": 8, "latin": 11,
              "fullwidth": 5, "punctuation": 7},
}


def lines(kind, size, encoding="utf-8", seed=20240601):
    """Encoded lines of 20 to 300 bytes ending in LF, now and then CRLF, until `size` bytes."""
    rng = random.Random(seed)
    groups = list(KINDS[kind])
    weights = [KINDS[kind][g] for g in groups]
    words = [[(w, len(w.encode(encoding))) for w in WORDS[g]] for g in groups]
    made = 0
    while made < size:
        length = rng.randint(20, 300)
        picks = rng.choices(words, weights, k=length)
        line = []
        line_bytes = 0
        for group in picks:
            word, n = group[rng.randrange(len(group))]
            line.append(word)
            line_bytes += n
            if line_bytes >= length:
                break
        line.append("\r\n" if rng.randrange(8) == 0 else "\n")
        text = "".join(line).encode(encoding)
        made += len(text)
        yield text


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in KINDS:
        sys.exit("Usage: text_kinds.py ascii|kana|mixed BYTES [utf-8|cp932]")
    encoding = sys.argv[3] if len(sys.argv) == 4 else "utf-8"
    out = sys.stdout.buffer
    batch = []
    for line in lines(sys.argv[1], int(sys.argv[2]), encoding):
        batch.append(line)
        if len(batch) == 4096:
            out.write(b"".join(batch))
            batch.clear()
    out.write(b"".join(batch))


if __name__ == "__main__":
    main()
