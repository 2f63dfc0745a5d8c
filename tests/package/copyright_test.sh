#!/usr/bin/env bash
# The installed copyright file is machine-readable (Debian's copyright format 1.0, as
# python3-debian's strict parser reads it), and says what LICENSE says: every file is
# under the licence whose text is LICENSE's, with LICENSE's copyright holders.
# Usage: copyright_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
cmake=$1 build=$2 source=$3
prefix=$(install_tree "$cmake" "$build")
copyright=$prefix/share/doc/flood/copyright
[ -f "$copyright" ] || fail "no share/doc/flood/copyright"
# Debian's Python, which the Debian module is installed for.
python=/usr/bin/python3
if ! "$python" -c 'import debian.copyright' 2>/dev/null; then
    . "$source/scripts/lib/install_packages.sh"
    fail "the debian module is missing ($(packages_named python:debian.copyright))"
fi

said=$("$python" - "$copyright" "$source/LICENSE" 2>&1 <<'PYTHON'
import re
import sys
from debian import copyright

FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"

def fail(message):
    sys.exit("FAIL: " + message)

with open(sys.argv[1], encoding="utf-8") as f:
    try:
        parsed = copyright.Copyright(f, strict=True)
    except (copyright.Error, ValueError) as error:
        fail(f"not machine-readable: {error}")
with open(sys.argv[2], encoding="utf-8") as f:
    licence = f.read()

if parsed.header.format != FORMAT:
    fail(f"the Format is {parsed.header.format}, not {FORMAT}")
if parsed.header.upstream_name != "flood":
    fail(f"the Upstream-Name is {parsed.header.upstream_name}, not flood")
holder = re.search(r"^Copyright \(c\) (.+)$", licence, re.MULTILINE)
start = licence.find("Permission")
if holder is None or start < 0:
    fail("LICENSE has no copyright line or no permission text")
holder = holder.group(1)
permission = licence[start:].rstrip("\n")
texts = {p.license.synopsis: p.license.text for p in parsed.all_license_paragraphs()}
files = list(parsed.all_files_paragraphs())
if not files or files[0].files != ("*",):
    fail("the first Files paragraph is not Files: *")
for paragraph in files:
    name = paragraph.license.synopsis
    text = paragraph.license.text or texts.get(name, "")
    if text != permission:
        fail(f"the licence {name} of {' '.join(paragraph.files)} is not LICENSE's text")
    if paragraph.copyright != holder:
        fail(f"the Copyright is {paragraph.copyright}, LICENSE's is {holder}")
print(f"{len(files)} Files paragraph(s), under {files[0].license.synopsis}, LICENSE's text")
PYTHON
) || fail "${said#FAIL: }"
echo "the copyright file is machine-readable: $said"
