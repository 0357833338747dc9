#!/usr/bin/env python3
"""Names the test programs that a subset of the tests needs, for scripts/test.sh.

The GoogleTest programs learn the names of their tests when they are built
(gtest_discover_tests runs each program after linking it), so ctest can only
select among the tests of programs that are built and current. This script
answers two questions about a configured build folder:

  test-programs.py BUILD stale [ctest arguments...]
      the test programs whose list of tests is missing or older than one of
      their own sources: they are built first, so that ctest knows every test
      they hold. When the arguments select by -R alone, such a program is
      named only when the pattern matches a test name written in its sources
      (a parameterised test as its first instance, "Prefix/Suite.Name/0";
      tests defined in headers are not seen) or one that ctest lists for it;
  test-programs.py BUILD needed [ctest arguments...]
      the programs (and other executables of the build) that the tests chosen
      by the ctest arguments run;
  test-programs.py BUILD built (TARGET... | --all)
      notes which sources the named programs (or all) were just built from.

A program is also stale when its sources are not those it was last built
from as noted (a test file added or removed); a program built without this
script (no note) counts as current when it is newer than its sources.

Programs and their sources come from CMake's file API (the codemodel query
that scripts/test.sh places into the build folder), tests and their commands
from `ctest --show-only=json-v1`. One target name is printed per line.
"""

import glob
import json
import os
import re
import subprocess
import sys

PLACEHOLDER_SUFFIX = "_NOT_BUILT"
TEST_MACRO = re.compile(r"^\s*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\(\s*(\w+)\s*,\s*(\w+)\s*\)",
                        re.M)
INSTANTIATION = re.compile(r"INSTANTIATE_(?:TYPED_)?TEST_SUITE_P\(\s*(\w+)\s*,\s*(\w+)")
# ctest options that choose nothing and so leave a selection by -R alone.
NEUTRAL_OPTIONS = {"--output-on-failure", "-V", "-VV", "--verbose", "--extra-verbose", "-Q",
                   "--quiet", "--no-tests=error", "--no-tests=ignore", "--schedule-random",
                   "--timeout", "-j", "--parallel", "--repeat", "--repeat-until-fail"}
OPTIONS_WITH_VALUE = {"--timeout", "-j", "--parallel", "--repeat", "--repeat-until-fail"}


def executables(build):
    """Target name -> (artifact path, source paths) of every executable."""
    replies = sorted(glob.glob(os.path.join(build, ".cmake/api/v1/reply/index-*.json")))
    if not replies:
        sys.exit(f"test-programs: no file API reply in {build}; configure it first")
    reply_dir = os.path.dirname(replies[-1])
    with open(replies[-1]) as f:
        index = json.load(f)
    model_file = None
    for entry in index["objects"]:
        if entry["kind"] == "codemodel":
            model_file = entry["jsonFile"]
    if model_file is None:
        sys.exit("test-programs: the file API reply holds no code model")
    with open(os.path.join(reply_dir, model_file)) as f:
        model = json.load(f)
    source_root = model["paths"]["source"]
    programs = {}
    for target in model["configurations"][0]["targets"]:
        with open(os.path.join(reply_dir, target["jsonFile"])) as f:
            detail = json.load(f)
        if detail["type"] != "EXECUTABLE" or not detail.get("artifacts"):
            continue
        artifact = os.path.join(build, detail["artifacts"][0]["path"])
        sources = [os.path.join(source_root, s["path"]) for s in detail.get("sources", [])
                   if not s.get("isGenerated")]
        programs[detail["name"]] = (os.path.normpath(artifact), sources)
    return programs


def listed_tests(build, arguments):
    """The tests that ctest would run with `arguments`, as ctest describes them."""
    result = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1", *arguments],
                            check=True, capture_output=True, text=True)
    return json.loads(result.stdout)["tests"]


def newest(paths):
    return max((os.path.getmtime(p) for p in paths if os.path.exists(p)), default=0.0)


def record_path(build):
    return os.path.join(build, "test-programs-built.json")


def read_record(build):
    try:
        with open(record_path(build)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def note_built(build, programs, names):
    record = read_record(build)
    if names == ["--all"]:
        names = list(programs)
    for name in names:
        if name in programs:
            record[name] = sorted(programs[name][1])
    with open(record_path(build), "w") as f:
        json.dump(record, f, indent=1, sort_keys=True)


def only_regex(arguments):
    """The pattern of arguments that select by -R alone, else None."""
    pattern = None
    words = list(arguments)
    while words:
        word = words.pop(0)
        if word in ("-R", "--tests-regex") and words:
            if pattern is not None:
                return None
            pattern = words.pop(0)
        elif word in NEUTRAL_OPTIONS:
            if word in OPTIONS_WITH_VALUE and words:
                words.pop(0)
        elif re.fullmatch(r"-j\d+|--repeat=.*|--timeout=.*|--parallel=.*", word):
            continue
        else:
            return None
    try:
        return re.compile(pattern) if pattern is not None else None
    except re.error:
        return None


def test_names(sources):
    """The names that the GoogleTest macros of the sources give their tests, a
    parameterised test with its first instance ("Prefix/Suite.Name/0")."""
    texts = []
    for path in sources:
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                texts.append(f.read())
        except OSError:
            pass
    text = "\n".join(texts)
    prefixes = {}
    for prefix, suite in INSTANTIATION.findall(text):
        prefixes.setdefault(suite, []).append(prefix)
    names = []
    for macro, suite, name in TEST_MACRO.findall(text):
        if macro == "TEST_P":
            names += [f"{p}/{suite}.{name}/0" for p in prefixes.get(suite, [])] or [f"{suite}.{name}"]
        elif macro.startswith("TYPED_TEST"):
            names += [f"{p}/{suite}/0.{name}" for p in prefixes.get(suite, [])] + [f"{suite}/0.{name}"]
        else:
            names.append(f"{suite}.{name}")
    return names


def stale(build, programs, arguments):
    """Programs whose tests ctest does not know, or knows from other sources."""
    record = read_record(build)
    by_artifact = {artifact: name for name, (artifact, _) in programs.items()}
    listed = {}  # program -> the names ctest has of its tests
    unbuilt = set()
    for test in listed_tests(build, []):
        name = test["name"]
        command = test.get("command") or []
        if not command and name.endswith(PLACEHOLDER_SUFFIX):
            unbuilt.add(name[: -len(PLACEHOLDER_SUFFIX)])
        elif command and os.path.normpath(command[0]) in by_artifact:
            listed.setdefault(by_artifact[os.path.normpath(command[0])], []).append(name)
    candidates = {name for name in unbuilt if name in programs}
    for name in listed:
        artifact, sources = programs[name]
        if (not os.path.exists(artifact) or os.path.getmtime(artifact) < newest(sources)
                or record.get(name, sorted(sources)) != sorted(sources)):
            candidates.add(name)
    # With -R alone, a program whose tests ctest may not know is needed first
    # only when the pattern finds a name in its sources or in its old list.
    pattern = only_regex(arguments)
    if pattern is None:
        return sorted(candidates)
    return sorted(name for name in candidates
                  if any(pattern.search(t)
                         for t in test_names(programs[name][1]) + listed.get(name, [])))


def needed(build, programs, arguments):
    """Executables named by the commands of the tests the arguments choose."""
    by_artifact = {artifact: name for name, (artifact, _) in programs.items()}
    out = set()
    for test in listed_tests(build, arguments):
        name = test["name"]
        command = test.get("command") or []
        if not command and name.endswith(PLACEHOLDER_SUFFIX):
            out.add(name[: -len(PLACEHOLDER_SUFFIX)])
        for word in command:
            target = by_artifact.get(os.path.normpath(word))
            if target:
                out.add(target)
    return sorted(t for t in out if t in programs)


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in ("stale", "needed", "built"):
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    programs = executables(build)
    if sys.argv[2] == "built":
        note_built(build, programs, sys.argv[3:])
        return
    if sys.argv[2] == "stale":
        names = stale(build, programs, sys.argv[3:])
    else:
        names = needed(build, programs, sys.argv[3:])
    for name in names:
        print(name)


if __name__ == "__main__":
    main()
