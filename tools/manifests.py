#!/usr/bin/env python3
"""Writes the package managers' manifests for the installer and the two ZIPs
that scripts/package has just made:

    tools/manifests.py BUILD_DIR INSTALLER ZIP_X86 ZIP_X64 OUT_DIR

- winget: OUT_DIR/manifests/<p>/<Publisher>/Quarvel/<version>/, the version,
  installer and en-US locale files, in the layout of the community repository;
  the one installer serves both architectures, as it picks the program itself;
- Scoop: OUT_DIR/quarvel.json, each ZIP under the architecture it is for.

Names, version, publisher and home page are read from the build's
CPackConfig.cmake, so that they are the installer's own. Downloads are
expected under $QUARVEL_RELEASE_URL/<version>/, by default the releases
folder of the maker's Quarvel page. Prints the paths it wrote.
"""

import hashlib
import json
import os
import re
import sys
import zipfile
from pathlib import Path
from urllib.parse import urlsplit

MANIFEST_VERSION = "1.10.0"
SCHEMA_BASE = "https://aka.ms/winget-manifest"
LOCALE = "en-US"
# No licence file ships with the sources: every right stays with the maker.
LICENSE = "Proprietary"
TAGS = ["launcher", "desktop", "tray", "shortcuts", "slots", "voice"]

# What the desk keeps beside its program and changes as it is used: settings,
# slot tables, the library "Add Software" extends, and the desk's copies of
# the shortcuts its slots hold. An update must leave each of them alone.
STATE_FILES = ["ecore.dat", "settings.dat", "iprog.dat", "ipath.dat", "softrcgn.txt"]
STATE_FOLDERS = ["links"]
# Made by the first run's search, so not in the ZIP; Scoop would make a
# folder of each name it cannot find, and the desk could never write them.
MADE_LATER = ["iprog.dat", "ipath.dat"]


def cpack_settings(build):
    text = (Path(build) / "CPackConfig.cmake").read_text()
    return dict(re.findall(r'^set\((CPACK_\w+) "([^"]*)"\)', text, re.M))


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            digest.update(block)
    return digest.hexdigest()


def top_folder(zip_path):
    """The one folder every entry of the ZIP lies in, or None."""
    with zipfile.ZipFile(zip_path) as z:
        tops = {name.split("/", 1)[0] for name in z.namelist()}
        nested = all("/" in name for name in z.namelist())
    return tops.pop() if len(tops) == 1 and nested else None


# Plain where YAML reads the text back as the same string; quoted otherwise.
PLAIN = re.compile(r"^[A-Za-z/][A-Za-z0-9 ._/:+\-\\()]*$")
NOT_PLAIN = re.compile(r"^(true|false|yes|no|on|off|null|~)$|: | #|:$", re.I)


def scalar(value):
    if isinstance(value, str) and PLAIN.match(value) and not NOT_PLAIN.search(value):
        return value
    return "'" + str(value).replace("'", "''") + "'"


def emit(value, indent=0):
    """The YAML of the mappings, lists and strings a manifest is made of."""
    pad = " " * indent
    lines = []
    if isinstance(value, dict):
        for key, item in value.items():
            if isinstance(item, (dict, list)):
                lines.append(f"{pad}{key}:")
                lines.extend(emit(item, indent + (2 if isinstance(item, dict) else 0)))
            else:
                lines.append(f"{pad}{key}: {scalar(item)}")
    else:
        for item in value:
            if isinstance(item, dict):
                body = emit(item, indent + 2)
                lines.append(f"{pad}- {body[0].lstrip()}")
                lines.extend(body[1:])
            else:
                lines.append(f"{pad}- {scalar(item)}")
    return lines


def write_yaml(path, schema, data):
    text = f"# yaml-language-server: $schema={SCHEMA_BASE}.{schema}.{MANIFEST_VERSION}.schema.json\n\n"
    text += "\n".join(emit(data)) + "\n"
    path.write_text(text, newline="\n")


def main(argv):
    if len(argv) != 6:
        print("usage: tools/manifests.py BUILD_DIR INSTALLER ZIP_X86 ZIP_X64 OUT_DIR", file=sys.stderr)
        return 2
    build, installer, zip_x86, zip_x64, out = (Path(a) for a in argv[1:])
    if zip_x86.resolve() == zip_x64.resolve():
        print("tools/manifests.py: the x86 and x64 ZIPs are one file", file=sys.stderr)
        return 2
    cpack = cpack_settings(build)
    version = cpack["CPACK_PACKAGE_VERSION"]
    publisher = cpack["CPACK_PACKAGE_VENDOR"]
    name = cpack["CPACK_NSIS_DISPLAY_NAME"]
    home = cpack["CPACK_NSIS_URL_INFO_ABOUT"]
    summary = cpack["CPACK_PACKAGE_DESCRIPTION_SUMMARY"]
    product_code = cpack["CPACK_PACKAGE_INSTALL_REGISTRY_KEY"]
    host = urlsplit(home).netloc
    releases = os.environ.get("QUARVEL_RELEASE_URL") or f"https://{host}/quarvel/releases"
    release = f"{releases.rstrip('/')}/{version}/"
    description = (
        f"{name} keeps the programs you use in 82 icon slots on one window that lives in the "
        "system tray. Its first run finds the programs on your drives and fills the slots; a "
        "click starts one, a drop onto a slot adds one, and recorded voices tell what it does."
    )

    identifier = f"{publisher}.{name}"
    common = {"PackageIdentifier": identifier, "PackageVersion": version}
    folder = out / "manifests" / publisher[0].lower() / publisher / name / version
    folder.mkdir(parents=True, exist_ok=True)
    written = []

    path = folder / f"{identifier}.yaml"
    write_yaml(path, "version", {**common, "DefaultLocale": LOCALE, "ManifestType": "version",
                                 "ManifestVersion": MANIFEST_VERSION})
    written.append(path)

    # As the installer writes its uninstall entry: per user, under its
    # registry key's name, which is what winget matches as the product code.
    path = folder / f"{identifier}.installer.yaml"
    write_yaml(path, "installer", {
        **common,
        "InstallerType": "nullsoft",
        "Scope": "user",
        "InstallModes": ["interactive", "silent", "silentWithProgress"],
        "InstallerSwitches": {"Silent": "/S", "SilentWithProgress": "/S",
                              "InstallLocation": "/D=<INSTALLPATH>"},
        "UpgradeBehavior": "install",
        "ProductCode": product_code,
        "AppsAndFeaturesEntries": [{"DisplayName": name, "Publisher": publisher, "DisplayVersion": version,
                                    "ProductCode": product_code}],
        "InstallationMetadata": {"DefaultInstallLocation": f"%LocalAppData%\\Programs\\{name}"},
        # On 64-bit Windows the installer lays down the 64-bit program; winget
        # prefers the x64 entry there and falls back on x86 elsewhere.
        "Installers": [{"Architecture": architecture, "InstallerUrl": release + installer.name,
                        "InstallerSha256": sha256(installer).upper()} for architecture in ("x86", "x64")],
        "ManifestType": "installer",
        "ManifestVersion": MANIFEST_VERSION,
    })
    written.append(path)

    path = folder / f"{identifier}.locale.{LOCALE}.yaml"
    write_yaml(path, "defaultLocale", {
        **common,
        "PackageLocale": LOCALE,
        "Publisher": publisher,
        "PublisherUrl": f"{urlsplit(home).scheme}://{host}/",
        "PackageName": name,
        "PackageUrl": home,
        "License": LICENSE,
        "Copyright": f"Copyright {publisher}",
        "ShortDescription": summary,
        "Description": description,
        "Moniker": name.lower(),
        "Tags": TAGS,
        "ReleaseNotesUrl": release,
        "ManifestType": "defaultLocale",
        "ManifestVersion": MANIFEST_VERSION,
    })
    written.append(path)

    scoop = {
        "version": version,
        "description": summary,
        "homepage": home,
        "license": LICENSE,
    }
    scoop["architecture"] = {}
    for architecture, zip_path in (("64bit", zip_x64), ("32bit", zip_x86)):
        entry = {"url": release + zip_path.name, "hash": sha256(zip_path)}
        top = top_folder(zip_path)
        if top:
            entry["extract_dir"] = top
        scoop["architecture"][architecture] = entry
    scoop["pre_install"] = [
        "'" + "', '".join(MADE_LATER) + "' | ForEach-Object {",
        "    if (!(Test-Path \"$persist_dir\\$_\")) { New-Item \"$dir\\$_\" -ItemType File | Out-Null }",
        "}",
    ]
    scoop["shortcuts"] = [["quarvel.exe", name]]
    scoop["persist"] = STATE_FILES + STATE_FOLDERS
    path = out / "quarvel.json"
    path.write_text(json.dumps(scoop, indent=4) + "\n", newline="\n")
    written.append(path)

    for p in written:
        print(p)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
