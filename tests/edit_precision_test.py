#!/usr/bin/env python3
"""weapons-dat edit's arithmetic at its edges, against exact decimal
reckoning: literals as written, each operation's result to 12 significant
digits with halves away from zero, the stored value rounded to a whole number
the same way. The cases sit where 11 or 13 digits would store another value,
so that a change of the precision fails here.

usage: edit_precision_test.py WEAPONS-DAT SAMPLE.csv SCRATCH-DIR
"""
import csv
import random
import subprocess
import sys
from decimal import ROUND_HALF_UP, Context, Decimal
from pathlib import Path

DIGITS = 12
STATS = ["range", "unkn0", "ammo", "damage", "unkn1", "unkn2", "overheat", "recover"]


def reckon(expression, digits=DIGITS):
    """The whole number `expression` stores, reckoned in exact decimals: each
    + - * / of two numbers rounded to `digits` significant digits."""
    context = Context(prec=digits, rounding=ROUND_HALF_UP)
    tokens = expression.replace("(", " ( ").replace(")", " ) ").split()
    for op in "+-*/":
        tokens = [t for part in tokens for t in _split(part, op)]

    def parse_sum(at):
        value, at = parse_product(at)
        while at < len(tokens) and tokens[at] in "+-":
            op = tokens[at]
            right, at = parse_product(at + 1)
            value = context.add(value, right) if op == "+" else context.subtract(value, right)
        return value, at

    def parse_product(at):
        value, at = parse_operand(at)
        while at < len(tokens) and tokens[at] in "*/":
            op = tokens[at]
            right, at = parse_operand(at + 1)
            value = context.multiply(value, right) if op == "*" else context.divide(value, right)
        return value, at

    def parse_operand(at):
        if tokens[at] == "(":
            value, at = parse_sum(at + 1)
            return value, at + 1
        return Decimal(tokens[at]), at + 1  # exact, as written

    value, at = parse_sum(0)
    assert at == len(tokens), expression
    return int(value.quantize(Decimal(1), rounding=ROUND_HALF_UP))


def _split(part, op):
    if part == op or op not in part:
        return [part]
    pieces = part.split(op)
    out = []
    for i, piece in enumerate(pieces):
        if i:
            out.append(op)
        if piece:
            out.append(piece)
    return out


def plain(value):
    """A Decimal as digits, no exponent."""
    text = format(value, "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return text


def edge_cases(rng):
    """Expressions whose exact result lies on, or next to, a half at the
    11th, 12th or 13th significant digit, the stored whole number hanging on
    it: I.4999...95 written so that one operation makes it."""
    cases = []
    for _ in range(120):
        whole = rng.randrange(0, 60000)
        digits = rng.choice([DIGITS - 1, DIGITS, DIGITS + 1, DIGITS + 2])
        decimals = digits - len(str(whole)) if whole else digits
        if decimals < 2:
            continue
        nines = "4" + "9" * (decimals - 2) + "5"
        p = Decimal(f"{whole}.{nines}")
        form = rng.randrange(5)
        if form == 0:
            cases.append(f"{plain(p)}*1")
        elif form == 1:
            cases.append(f"{plain(p / 5)}*5")
        elif form == 2 and len((p * 4).as_tuple().digits) <= 15:
            cases.append(f"{plain(p * 4)}/4")
        elif form == 3:
            tail = Decimal("0." + "0" * (decimals - 1) + "5")
            cases.append(f"{plain(p - tail)}+{plain(tail)}")
        else:
            cases.append(f"{plain(p + 1)}-1")
    # As written: no operation, so no rounding to 12 digits.
    cases += ["0.4999999999999", "0.4999999999995", "7.49999999999999", "1000000000001-1000000000000"]
    # The rounding of an operation's result, and of each in a chain.
    cases += ["0.4999999999995*1", "0.49999999995*1", "10*1.15", "977*1.2", "2.675*100", "(0.1+0.2)*10*0.5*3"]
    cases += ["1/3*3", "2/3*3", "65535.4999999999*1", "1234.499999995*1", "1234.49999995*1"]
    return cases


def run(exe, scratch, expressions):
    """What edit stores for each of up to 8 expressions, one stat each."""
    out = scratch / "out.csv"
    if out.exists():
        out.unlink()
    assignments = [f"{stat}={e}" for stat, e in zip(STATS, expressions)]
    done = subprocess.run([exe, "edit", str(scratch / "Weapons.dat"), *assignments, "--where", "row == 0",
                           "--clamp", "-o", str(out)], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"edit {assignments}: status {done.returncode}: {done.stderr}")
    with open(out, newline="") as f:
        row = next(r for r in csv.DictReader(f) if r["row"] == "0")
    return [int(row[stat]) for stat in STATS[:len(expressions)]]


def main():
    exe, sample, scratch = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    scratch.mkdir(parents=True, exist_ok=True)
    subprocess.run([exe, "load", str(sample), "-o", str(scratch / "Weapons.dat")], check=True)
    cases = edge_cases(random.Random(20240611))
    # A change of precision must change some cases' results.
    for digits in (DIGITS - 1, DIGITS + 1):
        if all(reckon(e, digits) == reckon(e) for e in cases):
            sys.exit(f"no case tells {DIGITS} digits from {digits}")
    wrong = []
    for start in range(0, len(cases), len(STATS)):
        chunk = cases[start:start + len(STATS)]
        for expression, stored in zip(chunk, run(exe, scratch, chunk)):
            expected = max(0, min(65535, reckon(expression)))
            if stored != expected:
                wrong.append(f"{expression}: stored {stored}, exact reckoning {expected}")
    for line in wrong:
        print(line)
    print(f"{len(cases) - len(wrong)} of {len(cases)} results as reckoned exactly")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
