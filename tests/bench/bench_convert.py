"""velnor-convert against nkf, uconv and PHP's mbstring, side by side.

For each text kind, option set and encoding the commands that do the job run
in turn (A B C A B C ...) for several rounds, reading a text on tmpfs and
writing to a file on tmpfs; the table gives MB/s of input (median and
min-max) and velnor-convert's median over each other tool's; `cat` of the
same text to the same output runs in turn too, as the floor that reading and
writing set, beside the target (ten times the fastest other tool, at least
800 MB/s), marked "> cat" where cat itself falls short of it. Before timing,
each tool's command is run on a sample and its output compared with
velnor-convert's, so a command that does another job shows.

The texts: ascii, kana and mixed are generated (text_kinds.py), prose is the
Japanese man pages (manpages-ja) and dict a Japanese dictionary in CSV form,
mostly kanji, kana readings, digits and commas (mecab-ipadic's sources).

Then the big rows: velnor-convert and `cat` of the same 1 GB texts (mixed
and dict) in turn, to /dev/null and to a file on tmpfs, where start-up no
longer counts: MB/s of input and velnor-convert's share of cat's rate.

With --engine, the Google Benchmark of the engine (lc_map_string_bench) maps
the same texts in-process first.

With --tools velnor only velnor-convert runs (the others are slow), for
quick rounds while working on it; every tool is the default.

Usage: bench_convert.py VELNOR_CONVERT [--rounds N] [--size BYTES] [--big-size BYTES]
                        [--only WORD...] [--tools velnor|nkf|uconv|php ...]
                        [--engine LC_MAP_STRING_BENCH]
(--big-size 0 leaves the big rows out; --baseline VELNOR_CONVERT times another
build in turn, as a column of its own.)
"""

import argparse
import collections
import difflib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import text_kinds  # noqa: E402

ENCODINGS = {"utf-8": "UTF-8", "cp932": "CP932"}
KINDS = ["ascii", "kana", "mixed", "prose", "dict"]
BIG_KINDS = ["mixed", "dict"]
DICTIONARY = Path("/usr/share/mecab/dic/ipadic")

# Per option set: velnor-convert's options and the equivalent of each other
# tool, None where the tool has no option that does the job.
SETS = {
    "half": {
        "velnor": ["--width", "half", "--kana", "keep", "--case", "keep"],
        "nkf": ["-x", "-Z1", "-Z4"],
        "uconv": "Fullwidth-Halfwidth",
        "php": 'mb_convert_kana($s, "ask", $e)',
    },
    "full": {
        "velnor": ["--width", "full", "--kana", "keep", "--case", "keep"],
        "nkf": None,  # -X widens katakana only; nothing widens ASCII
        "uconv": "Halfwidth-Fullwidth",
        "php": 'mb_convert_kana($s, "ASKV", $e)',
    },
    "katakana": {
        "velnor": ["--width", "keep", "--kana", "katakana", "--case", "keep"],
        "nkf": ["-x", "--katakana"],
        # Hiragana-Katakana alone also widens half-width katakana.
        "uconv": "::[:Hiragana:]; ::Hiragana-Katakana;",
        "php": 'mb_convert_kana($s, "C", $e)',
    },
    "upper": {
        "velnor": ["--width", "keep", "--kana", "keep", "--case", "upper"],
        "nkf": None,  # no case mapping
        "uconv": "Upper",
        "php": "mb_strtoupper($s, $e)",
    },
    "all three": {
        "velnor": ["--width", "half", "--kana", "katakana", "--case", "upper"],
        "nkf": None,  # no case mapping
        "uconv": "Hiragana-Katakana; Fullwidth-Halfwidth; Upper",
        "php": 'mb_strtoupper(mb_convert_kana($s, "askh", $e), $e)',
    },
}
TOOLS = ["nkf", "uconv", "php"]
# Another build of velnor-convert, such as the one before a change (--baseline).
BASELINE = []


def command(tool, option_set, encoding, velnor_convert):
    """The command line of `tool` for an option set and encoding, or None."""
    if tool == "cat":
        return ["cat"]
    job = SETS[option_set][tool if tool not in ("velnor-convert", "baseline") else "velnor"]
    if job is None:
        return None
    name = ENCODINGS[encoding]
    if tool == "velnor-convert":
        return [velnor_convert, "--encoding", encoding] + job
    if tool == "baseline":
        return BASELINE + ["--encoding", encoding] + job
    if tool == "nkf":
        return (["nkf", "-w", "-W"] if encoding == "utf-8" else
                ["nkf", "--ic=CP932", "--oc=CP932"]) + job
    if tool == "uconv":
        # -c drops what the target code page cannot hold rather than stopping.
        return ["uconv", "-f", name, "-t", name, "-c", "-x", job]
    return ["php", "-d", "memory_limit=-1", "-r",
            f'$e = "{name}"; $s = stream_get_contents(STDIN); echo {job};']


# Texts --------------------------------------------------------------------

def man_page_sources():
    listed = subprocess.run(["dpkg", "-L", "manpages-ja"], capture_output=True, text=True,
                            check=True).stdout.split()
    pages = sorted(p for p in listed if p.startswith("/usr/share/man/") and p.endswith(".gz"))
    return subprocess.run(["zcat", "--"] + pages, capture_output=True, check=True).stdout


def repeated(text, size):
    """`text` (whole lines) repeated to the first line end at or after `size` bytes."""
    whole = text * -(-size // len(text))
    end = whole.find(b"\n", size - 1)
    return whole[:end + 1] if end >= 0 else whole


def dictionary_sources():
    """mecab-ipadic's word lists (EUC-JP) as UTF-8."""
    sources = b"".join(path.read_bytes() for path in sorted(DICTIONARY.glob("*.csv")))
    return subprocess.run(["iconv", "-c", "-f", "EUC-JP", "-t", "UTF-8"], input=sources,
                          capture_output=True, check=True).stdout


def write_repeated(path, text, size):
    """Writes `text` repeated as repeated() does, a piece at a time (sizes up to gigabytes)."""
    with open(path, "wb") as out:
        written = 0
        while written < size:
            piece = text if size - written >= len(text) else repeated(text, size - written)
            out.write(piece)
            written += len(piece)


def make_texts(folder, size):
    texts = {}
    for kind in KINDS[:3]:
        for encoding in ENCODINGS:
            path = folder / f"{kind}.{encoding}"
            with open(path, "wb") as out:
                for line in text_kinds.lines(kind, size, encoding):
                    out.write(line)
            texts[kind, encoding] = path
    found = {"prose": man_page_sources, "dict": dictionary_sources}
    for kind in KINDS[3:]:
        text = found[kind]()
        if not text.endswith(b"\n"):
            text += b"\n"
        # What CP932 lacks is dropped, as a CP932 user's copy would lack it.
        text_cp932 = subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", "CP932"], input=text,
                                    capture_output=True).stdout
        for encoding, encoded in (("utf-8", text), ("cp932", text_cp932)):
            path = folder / f"{kind}.{encoding}"
            write_repeated(path, encoded, size)
            texts[kind, encoding] = path
    return texts


# Agreement ----------------------------------------------------------------

def sample_of(path, size=256 * 1024):
    with open(path, "rb") as f:
        head = f.read(size)
    return head[:head.rfind(b"\n") + 1]


def differences(expected, got, encoding):
    """Characters of `expected` that `got` renders otherwise, and the commonest pairs."""
    codec = "cp932" if encoding == "cp932" else "utf-8"
    a = expected.decode(codec, "replace").splitlines(keepends=True)
    b = got.decode(codec, "replace").splitlines(keepends=True)
    total = sum(len(line) for line in a)
    if len(a) != len(b):
        return total, total, collections.Counter({("lines", f"{len(a)} vs {len(b)}"): 1})
    differing = 0
    pairs = collections.Counter()
    for x, y in zip(a, b):
        if x == y:
            continue
        for op, i1, i2, j1, j2 in difflib.SequenceMatcher(None, x, y, autojunk=False).get_opcodes():
            if op != "equal":
                differing += max(i2 - i1, j2 - j1)
                pairs[x[i1:i2][:6], y[j1:j2][:6]] += 1
    return differing, total, pairs


def check_agreement(texts, velnor_convert, cells):
    """Prints, per tool and option set, how much of velnor-convert's output the tool's matches."""
    found = collections.defaultdict(lambda: [0, 0, collections.Counter()])
    for kind, encoding, option_set in cells:
        sample = sample_of(texts[kind, encoding])
        run = lambda line: subprocess.run(line, input=sample, capture_output=True).stdout
        expected = run(command("velnor-convert", option_set, encoding, velnor_convert))
        for tool in TOOLS:
            line = command(tool, option_set, encoding, velnor_convert)
            if line is None:
                continue
            differing, total, pairs = differences(expected, run(line), encoding)
            entry = found[tool, option_set]
            entry[0] += differing
            entry[1] += total
            entry[2].update(pairs)
    print("Agreement with velnor-convert on 256 KB samples of every text kind and encoding")
    print("(share of characters rendered alike; the commonest differences as velnor → tool)")
    for (tool, option_set), (differing, total, pairs) in sorted(found.items()):
        shown = ", ".join(f"{a or '∅'}→{b or '∅'} ×{n}" for (a, b), n in pairs.most_common(5))
        print(f"  {tool:6} {option_set:10} {100 * (1 - differing / total):6.2f} %  {shown}")
    print()


# Timing -------------------------------------------------------------------

def timed_run(line, source, output):
    with open(source, "rb") as stdin, open(output, "wb") as stdout:
        start = time.perf_counter()
        subprocess.run(line, stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL, check=False)
        return time.perf_counter() - start


def measure(texts, velnor_convert, cells, rounds, output):
    results = {}
    for kind, encoding, option_set in cells:
        source = texts[kind, encoding]
        megabytes = source.stat().st_size / 1e6
        lines = {tool: command(tool, option_set, encoding, velnor_convert)
                 for tool in ["velnor-convert"] + TOOLS + ["cat"]}
        lines = {tool: line for tool, line in lines.items() if line is not None}
        rates = collections.defaultdict(list)
        for _ in range(rounds):
            for tool, line in lines.items():
                rates[tool].append(megabytes / timed_run(line, source, output))
        results[kind, encoding, option_set] = rates
        print(".", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)
    return results


def print_table(results, cells):
    def figure(rates):
        return f"{statistics.median(rates):6.0f} ({min(rates):.0f}–{max(rates):.0f})"

    header = f"{'encoding':8} {'text':6} {'options':10} {'velnor-convert':>22}"
    for tool in TOOLS:
        header += f"  {tool:>28}"
    header += f"  {'cat':>28}  {'target':>6}"
    print(header)
    for kind, encoding, option_set in cells:
        rates = results[kind, encoding, option_set]
        velnor = statistics.median(rates["velnor-convert"])
        row = f"{encoding:8} {kind:6} {option_set:10} {figure(rates['velnor-convert']):>22}"
        for tool in TOOLS:
            if tool not in rates:
                row += f"  {'':>28}"
                continue
            ratio = velnor / statistics.median(rates[tool])
            row += f"  {figure(rates[tool]) + f' {ratio:5.1f}x':>28}"
        # cat of the same text to the same output: what reading and writing
        # alone allow. The target is 10 times the fastest other tool and at
        # least 800 MB/s; "> cat" marks one that cat itself does not reach.
        cat = statistics.median(rates["cat"])
        row += f"  {figure(rates['cat']) + f' {velnor / cat:5.2f}':>28}"
        peers = [statistics.median(rates[tool]) for tool in TOOLS
                 if tool in rates and tool != "baseline"]
        target = max([800] + [10 * peer for peer in peers])
        row += f"  {target:6.0f}" + (" > cat" if target > cat else "")
        print(row)


def measure_big(texts, velnor_convert, rounds, folder):
    """velnor-convert and cat in turn on each big text, option set and output."""
    print("Big rows: MB/s of input, median (min–max); share = velnor-convert's median / cat's")
    print(f"{'encoding':8} {'text':6} {'options':10} {'output':9} {'velnor-convert':>20} "
          f"{'cat':>22} {'share':>6}" + (f"  {'baseline':>20} {'share':>6}" if BASELINE else ""))
    outputs = {"/dev/null": Path("/dev/null"), "tmpfs": folder / "big-output"}
    for (kind, encoding), source in sorted(texts.items(), key=lambda item: item[0][::-1]):
        megabytes = source.stat().st_size / 1e6
        for option_set in SETS:
            for output_name, output in outputs.items():
                lines = {"velnor-convert": command("velnor-convert", option_set, encoding,
                                                   velnor_convert),
                         "cat": ["cat"]}
                if BASELINE:
                    lines["baseline"] = command("baseline", option_set, encoding, velnor_convert)
                rates = collections.defaultdict(list)
                for _ in range(rounds):
                    for tool, line in lines.items():
                        rates[tool].append(megabytes / timed_run(line, source, output))
                velnor = statistics.median(rates["velnor-convert"])
                cat = statistics.median(rates["cat"])
                figure = lambda r: f"{statistics.median(r):6.0f} ({min(r):.0f}–{max(r):.0f})"
                row = (f"{encoding:8} {kind:6} {option_set:10} {output_name:9} "
                       f"{figure(rates['velnor-convert']):>20} {figure(rates['cat']):>22} "
                       f"{velnor / cat:6.2f}")
                if BASELINE:
                    baseline = statistics.median(rates["baseline"])
                    row += f"  {figure(rates['baseline']):>20} {baseline / cat:6.2f}"
                print(row, flush=True)
        if outputs["tmpfs"].exists():
            outputs["tmpfs"].unlink()


def print_commands(velnor_convert):
    print("Commands (shown for UTF-8; CP932 uses --encoding cp932, nkf --ic=CP932 --oc=CP932,")
    print("uconv -f cp932 -t cp932, PHP $e = \"CP932\"):")
    for option_set in SETS:
        for tool in ["velnor-convert"] + TOOLS:
            line = command(tool, option_set, "utf-8", velnor_convert)
            if line is None:
                continue
            shown = " ".join(f"'{part}'" if " " in part or "$" in part else part
                             for part in line)
            print(f"  {option_set:10} {shown.replace(velnor_convert, 'velnor-convert')}")
    print()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("velnor_convert")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--size", type=int, default=40 * 1000 * 1000)
    parser.add_argument("--big-size", type=int, default=1000 * 1000 * 1000,
                        help="the size of the big rows' texts; 0 leaves them out")
    parser.add_argument("--only", nargs="*", default=[],
                        help="run only the cells whose kind, encoding or option set is named")
    parser.add_argument("--tools", nargs="+", choices=["velnor"] + TOOLS,
                        default=["velnor"] + TOOLS,
                        help="velnor-convert and the tools it is compared with (default: all)")
    parser.add_argument("--engine", help="lc_map_string_bench, for in-process figures")
    parser.add_argument("--baseline", metavar="VELNOR_CONVERT",
                        help="another velnor-convert (before a change), timed in turn as a tool")
    args = parser.parse_args()
    TOOLS[:] = [tool for tool in TOOLS if tool in args.tools]
    if args.baseline:
        BASELINE[:] = [args.baseline]
        TOOLS.insert(0, "baseline")

    cells = [(kind, encoding, option_set) for encoding in ENCODINGS for kind in KINDS
             for option_set in SETS]
    if args.only:
        for word in args.only:
            cells = [cell for cell in cells if word in cell]

    folder = Path(tempfile.mkdtemp(prefix="velnor-bench-", dir="/dev/shm"))
    try:
        print(f"Making the texts ({args.size / 1e6:.0f} MB each) in {folder} ...",
              file=sys.stderr)
        texts = make_texts(folder, args.size)
        load_before = os.getloadavg()
        print(f"velnor-convert against {' '.join(TOOLS) or 'no other tool'}; {args.rounds} rounds, "
              "interleaved; input on tmpfs, output to a file on tmpfs")
        print(f"{os.cpu_count()} CPUs, load average before {load_before[0]:.2f} "
              f"{load_before[1]:.2f} {load_before[2]:.2f}")
        for (kind, encoding), path in sorted(texts.items()):
            print(f"  {kind:6} {encoding:6} {path.stat().st_size / 1e6:6.1f} MB")
        print()
        if args.engine:
            print("In-process, the engine alone (lc_map_string_bench):", flush=True)
            subprocess.run([args.engine, "--benchmark_filter=[.](cp932|utf-8)/"] +
                           [str(path) for path in texts.values()], check=True)
            print()
        print_commands(args.velnor_convert)
        if TOOLS:
            check_agreement(texts, args.velnor_convert, cells)
        results = measure(texts, args.velnor_convert, cells, args.rounds, folder / "output")
        print("MB/s of input: median (min–max); ratio = velnor-convert's median / the tool's; "
              "cat: its rate and velnor-convert's share of it")
        print_table(results, cells)
        load_after = os.getloadavg()
        print(f"\nload average after {load_after[0]:.2f} {load_after[1]:.2f} {load_after[2]:.2f}")
        big_kinds = [kind for kind in BIG_KINDS
                     if not args.only or any(word in (kind, *ENCODINGS, *SETS) for word in args.only)]
        if args.big_size > 0 and big_kinds:
            print(f"Making the big texts ({args.big_size / 1e6:.0f} MB each) ...", file=sys.stderr)
            # The small texts repeated: generating a gigabyte afresh takes far longer.
            big = {}
            for (kind, encoding), path in texts.items():
                if kind in big_kinds:
                    big[kind, encoding] = folder / f"{kind}-big.{encoding}"
                    write_repeated(big[kind, encoding], path.read_bytes(), args.big_size)
            for path in texts.values():
                path.unlink()
            load_before = os.getloadavg()
            print(f"\nload average before the big rows {load_before[0]:.2f} {load_before[1]:.2f} "
                  f"{load_before[2]:.2f}")
            measure_big(big, args.velnor_convert, args.rounds, folder)
            load_after = os.getloadavg()
            print(f"load average after {load_after[0]:.2f} {load_after[1]:.2f} "
                  f"{load_after[2]:.2f}")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
