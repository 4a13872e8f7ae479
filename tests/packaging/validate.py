#!/usr/bin/env python3
"""Checks the manifests scripts/package wrote into a packages folder:

    tests/packaging/validate.py PACKAGES_DIR

Each winget file and the Scoop manifest must meet its published schema, lie
where winget's community repository puts it, agree with the other files of
its version, and carry the SHA-256 of the package beside it. Then a broken
copy of each must be refused, so that a checker that lets everything through
cannot pass. Prints one line per check; the exit status is 0 when all held.
"""

import hashlib
import json
import sys
import tempfile
from pathlib import Path
from urllib.parse import urlsplit

import jsonschema
import yaml

SCHEMAS = Path(__file__).resolve().parent / "schemas"
WINGET_VERSION = "1.10.0"
WINGET_TYPES = {"version": "version", "installer": "installer", "defaultLocale": "defaultLocale"}


def schema(path):
    document = json.loads(path.read_text())
    return jsonschema.validators.validator_for(document)(document)


def winget_schema(kind):
    return schema(SCHEMAS / f"winget-{WINGET_VERSION}" / f"manifest.{kind}.{WINGET_VERSION}.json")


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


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
        data = yaml.safe_load(documents["installer"][1])
        for installer in data.get("Installers", []):
            file = packages / Path(urlsplit(installer["InstallerUrl"]).path).name
            if not file.is_file():
                problems.append(f"{file.name}, which the installer manifest downloads, is not beside it")
            elif installer["InstallerSha256"].lower() != sha256(file):
                problems.append(f"InstallerSha256 is not the SHA-256 of {file.name}")
    if "version" in documents and "defaultLocale" in documents and not problems:
        default = yaml.safe_load(documents["version"][1])["DefaultLocale"]
        locale = yaml.safe_load(documents["defaultLocale"][1])["PackageLocale"]
        if default != locale:
            problems.append(f"DefaultLocale {default} has no locale file of its own ({locale})")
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
    return problems


def scoop_problems(path, packages):
    try:
        data = json.loads(path.read_text())
    except ValueError as e:
        return [f"not JSON: {e}"]
    problems = problems_of(schema(SCHEMAS / "scoop" / "schema.json"), data)
    if problems or not isinstance(data, dict):
        return problems
    file = packages / Path(urlsplit(data.get("url", "")).path).name
    if not file.is_file():
        problems.append(f"{file.name}, which the manifest downloads, is not beside it")
    elif data.get("hash", "").lower().removeprefix("sha256:") != sha256(file):
        problems.append(f"hash is not the SHA-256 of {file.name}")
    for key in ("shortcuts", "persist", "description"):
        if not data.get(key):
            problems.append(f"no {key}")
    return problems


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
                  "a scope of neither user nor machine": dict(data, Scope="everyone")}
        for what, bad in broken.items():
            refused = manifest_problems("installer", text.splitlines()[0] + "\n" + yaml.safe_dump(bad),
                                        f"{publisher}.{name}", version)
            checks.expect(f"winget refuses {what}", [] if refused else ["taken as valid"])
    if scoop.is_file():
        data = json.loads(scoop.read_text())
        for what, bad in {"a hash that is no hash": dict(data, hash="not-a-hash"),
                          "a field Scoop does not know": dict(data, persists=data.get("persist")),
                          "no version": {k: v for k, v in data.items() if k != "version"}}.items():
            with tempfile.TemporaryDirectory() as scratch:
                bad_path = Path(scratch) / "quarvel.json"
                bad_path.write_text(json.dumps(bad))
                refused = scoop_problems(bad_path, packages)
            checks.expect(f"Scoop refuses {what}", [] if refused else ["taken as valid"])
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
