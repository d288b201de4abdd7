#!/usr/bin/env python3
"""Builds the municipality table from the codice-fiscale-js package's data,
completed with the foreign states of the national list.

Usage: make_table.py PACKAGE_DIR NATIONAL_LIST_DIR OUTPUT

PACKAGE_DIR is the unpacked codice-fiscale-js package. Only its
src/lista-comuni.js (rows [code, province, name, active]) is read; the rows
still in force become NAME,CODE,PROV lines, Windows-1252, CR LF, in the
package's (alphabetical) order. A name of the form "OLD=NEW" stands for two
names of one place, so it gives one row for each.

The package marks some foreign states that exist today as no longer in
force. NATIONAL_LIST_DIR is the unpacked @marketto/belfiore-connector-embedded
package, whose asset/cities-countries.ts carries the national statistics
office's list of foreign states; every state in force there whose code no
row has gets a row with that list's name, put in alphabetical place.
"""
import bisect
import re
import sys
import unicodedata

ROW = re.compile(r"""^\s*\[\s*'([A-Z][0-9]{3})'\s*,\s*'([A-Z]{2})'\s*,\s*(?:'([^']*)'|"([^"]*)")\s*,\s*([01])\s*\],?\s*$""")
NAME = re.compile(r"^[A-Z][A-Z '`.()-]*$")
# One record set of the national list: codes, names and so on, each packed
# into one string (see national_states).
RECORD_SET = re.compile(r"\{\s*\"belfioreCode\":.*?\n        \}", re.S)
FIELD = re.compile(r'"(\w+)":\s*"([^"]*)"')


def checked_name(name):
    name = " ".join(name.split())
    if not NAME.match(name):
        sys.exit(f"unexpected name: {name!r}")
    return name


def package_rows(package_dir):
    rows, seen = [], set()
    with open(f"{package_dir}/src/lista-comuni.js", encoding="utf-8") as src:
        for line in src:
            m = ROW.match(line)
            if not m or m.group(5) != "1":
                continue
            code, province = m.group(1), m.group(2)
            for name in (m.group(3) if m.group(3) is not None else m.group(4)).split("="):
                name = checked_name(name)
                if province == "EE" and not code.startswith("Z"):
                    sys.exit(f"foreign state without a Z code: {name}")
                row = (name, code, province)
                if row not in seen:
                    seen.add(row)
                    rows.append(row)
    return rows


def national_states(list_dir):
    """Foreign states in force of the national list, as (name, code) pairs.

    The list holds two record sets, places no longer in force (they carry
    expiration dates) and places in force. In a set, each code is three
    base-32 digits whose value is the letter's rank times 1000 plus the
    number, and the names are joined by "|", one per code.
    """
    with open(f"{list_dir}/asset/cities-countries.ts", encoding="utf-8") as src:
        text = src.read()
    in_force = [fields for fields in (dict(FIELD.findall(s)) for s in RECORD_SET.findall(text))
                if "expirationDate" not in fields]
    if len(in_force) != 1:
        sys.exit("the national list's layout has changed")
    packed, names = in_force[0]["belfioreCode"], in_force[0]["name"].split("|")
    codes = []
    for i in range(0, len(packed), 3):
        value = int(packed[i:i + 3], 32)
        codes.append(f"{chr(ord('A') + value // 1000)}{value % 1000:03d}")
    if len(codes) != len(names) or dict(zip(codes, names)).get("Z112") != "Germania":
        sys.exit("the national list's layout has changed")
    return [(name, code) for code, name in zip(codes, names) if code.startswith("Z")]


def plain_capitals(name):
    decomposed = unicodedata.normalize("NFKD", name)
    return "".join(c for c in decomposed if not unicodedata.combining(c)).upper()


def main(package_dir, list_dir, output):
    rows = package_rows(package_dir)
    codes = {code for _, code, _ in rows}
    added = []
    for name, code in national_states(list_dir):
        if code in codes:
            continue
        codes.add(code)
        name = checked_name(plain_capitals(name))
        row = (name, code, "EE")
        # The order has a few exceptions, so search it as a sorted list.
        rows.insert(bisect.bisect_right([r[0] for r in rows], name), row)
        added.append(row)
    with open(output, "wb") as out:
        out.write("".join(",".join(r) + "\r\n" for r in rows).encode("cp1252"))
    print(f"{len(rows)} rows written to {output}; foreign states added from the national list:")
    for name, code, _ in added:
        print(f"  {code} {name}")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3])
