#!/usr/bin/env python3
"""Checks the manifests scripts/package wrote into a packages folder:

    tests/packaging/validate.py PACKAGES_DIR

Each winget file and the Scoop manifest must meet its published schema, lie
where winget's community repository puts it, agree with the other files of
its version, and carry the SHA-256 of the package beside it. winget lists
the installer for x86 and for x64; Scoop each ZIP under its architecture,
and the ZIP's program must be built for that one. Then a broken
copy of each must be refused, so that a checker that lets everything through
cannot pass. Prints one line per check; the exit status is 0 when all held.
"""

import hashlib
import json
import struct
import sys
import tempfile
import zipfile
from pathlib import Path
from urllib.parse import urlsplit

import jsonschema
import yaml

SCHEMAS = Path(__file__).resolve().parent / "schemas"
WINGET_VERSION = "1.10.0"
WINGET_TYPES = {"version": "version", "installer": "installer", "defaultLocale": "defaultLocale"}
WINGET_ARCHITECTURES = ["x64", "x86"]
# Scoop's names for the architectures, and the machine a Windows program
# built for each names in its PE header.
SCOOP_MACHINES = {"32bit": 0x014C, "64bit": 0x8664}


def schema(path):
    document = json.loads(path.read_text())
    return jsonschema.validators.validator_for(document)(document)


def winget_schema(kind):
    return schema(SCHEMAS / f"winget-{WINGET_VERSION}" / f"manifest.{kind}.{WINGET_VERSION}.json")


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def program_machine(zip_path, folder):
    """The PE machine of quarvel.exe in the ZIP's folder, or None."""
    name = f"{folder}/quarvel.exe" if folder else "quarvel.exe"
    with zipfile.ZipFile(zip_path) as z:
        if name not in z.namelist():
            return None
        data = z.read(name)
    if data[:2] != b"MZ" or len(data) < 64:
        return None
    (pe,) = struct.unpack_from("<I", data, 60)
    if data[pe:pe + 4] != b"PE\0\0":
        return None
    return struct.unpack_from("<H", data, pe + 4)[0]


def problems_of(validator, data):
    return [f"{'/'.join(map(str, e.absolute_path)) or '(top)'}: {e.message}" for e in validator.iter_errors(data)]


class Checks:
    def __init__(self):
        self.failed = False

    def expect(self, what, problems):
        if problems:
            self.failed = True
            print(f"FAIL {what}")
            for p in problems:
                print(f"  {p}")
        else:
            print(f"ok   {what}")


def winget_problems(folder, packages):
    """Everything wrong with the three files of one version folder."""
    problems = []
    version, name, publisher, letter = folder.parts[-1], folder.parts[-2], folder.parts[-3], folder.parts[-4]
    identifier = f"{publisher}.{name}"
    files = {"version": folder / f"{identifier}.yaml",
             "installer": folder / f"{identifier}.installer.yaml"}
    locales = sorted(folder.glob(f"{identifier}.locale.*.yaml"))
    documents = {}
    for kind, path in files.items():
        if not path.is_file():
            problems.append(f"{path.name} is missing")
            continue
        documents[kind] = (path, path.read_text())
    for path in locales:
        documents.setdefault("defaultLocale", (path, path.read_text()))
    if "defaultLocale" not in documents:
        problems.append(f"no {identifier}.locale.*.yaml")
    if letter != publisher[0].lower():
        problems.append(f"{publisher} lies under {letter}/")
    for kind, (path, text) in documents.items():
        problems += [f"{path.name}: {p}" for p in manifest_problems(kind, text, identifier, version)]
    if "installer" in documents and not problems:
        problems += installer_file_problems(yaml.safe_load(documents["installer"][1]), packages)
    if "version" in documents and "defaultLocale" in documents and not problems:
        default = yaml.safe_load(documents["version"][1])["DefaultLocale"]
        locale = yaml.safe_load(documents["defaultLocale"][1])["PackageLocale"]
        if default != locale:
            problems.append(f"DefaultLocale {default} has no locale file of its own ({locale})")
    return problems


def installer_file_problems(data, packages):
    problems = []
    for installer in data.get("Installers", []):
        file = packages / Path(urlsplit(installer["InstallerUrl"]).path).name
        if not file.is_file():
            problems.append(f"{file.name}, which the installer manifest downloads, is not beside it")
        elif installer["InstallerSha256"].lower() != sha256(file):
            problems.append(f"the {installer['Architecture']} InstallerSha256 is not the SHA-256 of {file.name}")
    return problems


def manifest_problems(kind, text, identifier, version):
    problems = []
    first = text.splitlines()[0] if text else ""
    wanted = f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{WINGET_VERSION}.schema.json"
    if first.lower() != wanted.lower():
        problems.append(f"first line is {first!r}")
    try:
        data = yaml.safe_load(text)
    except yaml.YAMLError as e:
        return problems + [f"not YAML: {e}"]
    if not isinstance(data, dict):
        return problems + ["not a mapping"]
    problems += problems_of(winget_schema(kind), data)
    for key, expected in (("ManifestType", WINGET_TYPES[kind]), ("ManifestVersion", WINGET_VERSION),
                          ("PackageIdentifier", identifier), ("PackageVersion", version)):
        if data.get(key) != expected:
            problems.append(f"{key} is {data.get(key)!r}, not {expected!r} as its folder says")
    if kind == "installer":
        listed = sorted(str(i.get("Architecture")) for i in data.get("Installers") or [])
        if listed != WINGET_ARCHITECTURES:
            problems.append(f"the installers are for {listed}, not once each for {WINGET_ARCHITECTURES}")
    return problems


def scoop_problems(path, packages):
    try:
        data = json.loads(path.read_text())
    except ValueError as e:
        return [f"not JSON: {e}"]
    problems = problems_of(schema(SCHEMAS / "scoop" / "schema.json"), data)
    if problems or not isinstance(data, dict):
        return problems
    architectures = data.get("architecture") or {}
    for architecture, machine in SCOOP_MACHINES.items():
        entry = architectures.get(architecture)
        if not entry:
            problems.append(f"no {architecture} architecture")
            continue
        file = packages / Path(urlsplit(entry.get("url", "")).path).name
        if not file.is_file():
            problems.append(f"{file.name}, which the {architecture} entry downloads, is not beside it")
        elif entry.get("hash", "").lower().removeprefix("sha256:") != sha256(file):
            problems.append(f"the {architecture} hash is not the SHA-256 of {file.name}")
        elif (found := program_machine(file, entry.get("extract_dir"))) != machine:
            problems.append(f"the {architecture} ZIP {file.name} holds a program for machine "
                            f"{'none' if found is None else hex(found)}, not {hex(machine)}")
    for key in ("shortcuts", "persist", "description"):
        if not data.get(key):
            problems.append(f"no {key}")
    return problems


def scoop_mixups(data):
    """The manifest with its two builds mixed up in each way a slip would."""
    architectures = data.get("architecture") or {}
    if not {"32bit", "64bit"} <= architectures.keys():
        return {}
    x86, x64 = architectures["32bit"], architectures["64bit"]
    mixed = lambda entry: dict(data, architecture=dict(architectures, **{"64bit": entry}))
    return {"a 64-bit hash that is the 32-bit ZIP's": mixed(dict(x64, hash=x86["hash"])),
            "the 32-bit ZIP as the 64-bit one": mixed(dict(x86)),
            "no 64-bit build": dict(data, architecture={"32bit": x86})}


def main(argv):
    if len(argv) != 2:
        print("usage: tests/packaging/validate.py PACKAGES_DIR", file=sys.stderr)
        return 2
    packages = Path(argv[1])
    checks = Checks()
    folders = sorted(p for p in packages.glob("manifests/*/*/*/*") if p.is_dir())
    checks.expect("winget manifests were written", [] if folders else ["no manifests/<p>/<Publisher>/<name>/<version>/"])
    for folder in folders:
        checks.expect(f"winget {folder.relative_to(packages)}", winget_problems(folder, packages))
    scoop = packages / "quarvel.json"
    checks.expect("Scoop quarvel.json", scoop_problems(scoop, packages) if scoop.is_file() else ["missing"])

    # The same checks must refuse what winget and Scoop would refuse.
    if folders:
        folder = folders[0]
        publisher, name, version = folder.parts[-3], folder.parts[-2], folder.parts[-1]
        text = (folder / f"{publisher}.{name}.installer.yaml").read_text()
        data = yaml.safe_load(text)
        broken = {"an installer type winget does not know": dict(data, InstallerType="setup"),
                  "no SHA-256": {k: v for k, v in data.items() if k != "Installers"} |
                  {"Installers": [{k: v for k, v in i.items() if k != "InstallerSha256"} for i in data["Installers"]]},
                  "a scope of neither user nor machine": dict(data, Scope="everyone"),
                  "no x64 installer": dict(data, Installers=[i for i in data["Installers"]
                                                             if i["Architecture"] != "x64"])}
        for what, bad in broken.items():
            refused = manifest_problems("installer", text.splitlines()[0] + "\n" + yaml.safe_dump(bad),
                                        f"{publisher}.{name}", version)
            checks.expect(f"winget refuses {what}", [] if refused else ["taken as valid"])
        # An x64 entry whose hash is another download's (the ZIP's) is caught
        # against the files themselves.
        other = next(iter(sorted(packages.glob("*.zip"))), None)
        if other:
            bad = dict(data, Installers=[dict(i, InstallerSha256=sha256(other).upper())
                                         if i["Architecture"] == "x64" else i for i in data["Installers"]])
            refused = installer_file_problems(bad, packages)
            checks.expect("winget refuses an x64 hash that is another file's", [] if refused else ["taken as valid"])
    if scoop.is_file():
        data = json.loads(scoop.read_text())
        for what, bad in {"a hash that is no hash": dict(data, hash="not-a-hash"),
                          "a field Scoop does not know": dict(data, persists=data.get("persist")),
                          "no version": {k: v for k, v in data.items() if k != "version"},
                          **scoop_mixups(data)}.items():
            with tempfile.TemporaryDirectory() as scratch:
                bad_path = Path(scratch) / "quarvel.json"
                bad_path.write_text(json.dumps(bad))
                refused = scoop_problems(bad_path, packages)
            checks.expect(f"Scoop refuses {what}", [] if refused else ["taken as valid"])
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
