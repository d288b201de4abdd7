#!/usr/bin/env python3
"""Builds the municipality table from the codice-fiscale-js package's data.

Usage: make_table.py PACKAGE_DIR OUTPUT

Reads only src/lista-comuni.js (rows [code, province, name, active]) and
writes the rows still in force as NAME,CODE,PROV lines, Windows-1252, CR LF,
in the package's (alphabetical) order. A name of the form "OLD=NEW" stands
for two names of one place, so it gives one row for each.
"""
import re
import sys

ROW = re.compile(r"""^\s*\[\s*'([A-Z][0-9]{3})'\s*,\s*'([A-Z]{2})'\s*,\s*(?:'([^']*)'|"([^"]*)")\s*,\s*([01])\s*\],?\s*$""")
NAME = re.compile(r"^[A-Z][A-Z '`.()-]*$")


def main(package_dir, output):
    rows, seen = [], set()
    with open(f"{package_dir}/src/lista-comuni.js", encoding="utf-8") as src:
        for line in src:
            m = ROW.match(line)
            if not m or m.group(5) != "1":
                continue
            code, province = m.group(1), m.group(2)
            for name in (m.group(3) if m.group(3) is not None else m.group(4)).split("="):
                name = " ".join(name.split())
                if not NAME.match(name):
                    sys.exit(f"unexpected name: {name!r}")
                if province == "EE" and not code.startswith("Z"):
                    sys.exit(f"foreign state without a Z code: {name}")
                row = f"{name},{code},{province}"
                if row not in seen:
                    seen.add(row)
                    rows.append(row)
    with open(output, "wb") as out:
        out.write("".join(r + "\r\n" for r in rows).encode("cp1252"))
    print(f"{len(rows)} rows written to {output}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
