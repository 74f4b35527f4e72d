#!/usr/bin/python3
"""Makes the faces that Larkspan compiles in from Debian's fonts-liberation2 files.

    scripts/rename-fonts.py [SOURCE_FOLDER]

SOURCE_FOLDER defaults to /usr/share/fonts/truetype/liberation2 (package
fonts-liberation2, 2.1.5 in Debian 12). Needs python3-fonttools.

Only the name table changes: the copies get family names of the program's own, so that
font matching can never put an installed Liberation file (of another version) in their
place. Glyphs, metrics, hinting and kerning stay byte for byte as they were. The licence
reserves the name "Liberation" (and Google's "Arimo", "Tinos", "Cousine") for the
original fonts, so the renamed copies carry none of them in their names; see
resources/fonts/LICENSE-Liberation.txt. The result is committed; run this again only to
take up a new upstream version.
"""

import pathlib
import sys

from fontTools.ttLib import TTFont

# (upstream file, family of the copy, style)
FACES = [
    ("LiberationSans-Regular.ttf", "Larkspan Sans", "Regular"),
    ("LiberationSans-Bold.ttf", "Larkspan Sans", "Bold"),
    ("LiberationSans-BoldItalic.ttf", "Larkspan Sans", "Bold Italic"),
    ("LiberationSerif-Bold.ttf", "Larkspan Serif", "Bold"),
]

FAMILY_NAME, STYLE_NAME, UNIQUE_ID, FULL_NAME, VERSION, POSTSCRIPT_NAME, DESCRIPTION = 1, 2, 3, 4, 5, 6, 10
# Typographic and WWS family names would name the original family again.
DROPPED = {16, 17, 18, 21, 22}


def rename(source: pathlib.Path, family: str, style: str, target: pathlib.Path) -> None:
    font = TTFont(source, recalcTimestamp=False)
    names = font["name"]
    upstream_family = names.getDebugName(FAMILY_NAME)
    version = names.getDebugName(VERSION).removeprefix("Version ").strip()
    full = family if style == "Regular" else f"{family} {style}"
    postscript = family.replace(" ", "") + ("" if style == "Regular" else "-" + style.replace(" ", ""))
    new_names = {
        FAMILY_NAME: family,
        STYLE_NAME: style,
        UNIQUE_ID: f"Larkspan: {full}: {version}",
        FULL_NAME: full,
        POSTSCRIPT_NAME: postscript,
        DESCRIPTION: f"{upstream_family} {style} {version} with only its names changed, "
        "compiled into Larkspan.",
    }
    names.names = [record for record in names.names if record.nameID not in DROPPED]
    for record in names.names:
        if record.nameID in new_names:
            record.string = new_names[record.nameID]
    font.save(target)
    print(f"{source} ({upstream_family} {style} {version}) -> {target} ({full}, {postscript})")


def main() -> int:
    source_folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/truetype/liberation2")
    target_folder = pathlib.Path(__file__).resolve().parent.parent / "resources" / "fonts"
    for file_name, family, style in FACES:
        source = source_folder / file_name
        if not source.is_file():
            print(f"{source} is missing: install fonts-liberation2 or name the folder that holds it",
                  file=sys.stderr)
            return 1
        rename(source, family, style, target_folder / f"{family.replace(' ', '')}-{style.replace(' ', '')}.ttf")
    return 0


if __name__ == "__main__":
    sys.exit(main())
