#!/usr/bin/env python3
"""Checks the written rules of the house that the compiler does not see.

  command_numbers    command ids and message numbers (kCmd..., kMsg... and
                     the ID_/WM_ names of the toolkit's style) get their
                     numbers in commands/ only
  entity_tables      the markup entities (&amp; &lt; &gt; &quot; &apos;) are
                     written and read by foundation only: a source file
                     elsewhere that names two of them holds a table of its own
  literal_arguments  no call passes a run of three or more bare true, false,
                     0 or -1: switches get named constants or an options
                     record (checked on the lines changed since FORMAT_BASE)
  format             every source file of the tree, tests included, is as
                     clang-format (.clang-format) writes it

literal_arguments looks at the changes since FORMAT_BASE, the commit where
the checks began, so that the tree is held to it line by line as it changes;
it needs the history of the checkout and skips (exit 77) without it, or fails
under CI (the environment variable CI set, as .ci/run does).

Usage: check-rules.py RULE [source root]
       check-rules.py --self-test   (plants a breach of each rule in a small tree)
"""

import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Lines changed after this commit are held to the rules on changed lines.
FORMAT_BASE = "6f875c7fcbe64585c980ed6cb03574d883e21152"

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
# Folders that are not the program's sources: tests, benchmarks, fuzz targets.
SKIPPED_FOLDERS = {"build", "tests", "fuzz", "bench", ".git"}
SKIP = 77

# Files outside foundation/ that still hold an entity table of their own, and
# why. A file listed here that no longer holds one fails the check, so that
# the list only shrinks.
ENTITY_TABLE_EXCEPTIONS = {
    "dsig/Canonicalizer.cpp":
        "canonical XML escapes by rules of its own (&#xD; in text, &#x9; in attributes)",
    "xml/parsers/DocumentTypeText.cpp":
        "tells the five predefined names from declared entities; decodes nothing",
}

# Files outside commands/ that still number commands of their own, and why; a
# file listed here that no longer does fails the check.
COMMAND_NUMBER_EXCEPTIONS = {
    "frame/panes/LQuorriJSONPatchPane.h": "the pane's buttons, to move into commands/",
    "frame/panes/LQuorriWebServiceTesterPane.h": "the pane's buttons, to move into commands/",
}

COMMAND_NUMBER = re.compile(
    r"\b(k(?:Cmd|Msg)\w*|(?:ID|IDM|IDC|WM)_\w+)\s*=\s*(?:-\s*)?(?:0[xX][0-9a-fA-F]+|\d+|wxID_HIGHEST|WM_APP|WM_USER)\b"
    r"|#\s*define\s+((?:ID|IDM|IDC|WM)_\w+|k(?:Cmd|Msg)\w*)\s+\(?\s*(?:0[xX][0-9a-fA-F]+|\d+|wxID_HIGHEST|WM_APP|WM_USER)\b")
ENTITY = re.compile(r"&(amp|lt|gt|quot|apos);")
ENTITY_NAMES = {"amp", "lt", "gt", "quot", "apos"}
BARE = r"(?:true|false|0|-1)"
LITERAL_RUN = re.compile(r"[(,]\s*" + BARE + r"\s*,\s*" + BARE + r"\s*,\s*" + BARE + r"\s*(?=[,)])")


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def source_files(root):
    """Paths relative to `root` of the program's source files, sorted."""
    found = []
    for folder, subfolders, files in os.walk(root):
        relative = os.path.relpath(folder, root).replace(os.sep, "/")
        if relative.split("/")[0] in SKIPPED_FOLDERS:
            subfolders[:] = []
            continue
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                found.append(name if relative == "." else f"{relative}/{name}")
    return sorted(found)


def split_code(text):
    """(code, strings): the text with comments and literal contents blanked,
    and the contents of its string and character literals."""
    code, strings = [], []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            code.append(" ")
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            open_at = text.find("(", i + 2)
            delimiter = text[i + 2:open_at]
            close = text.find(")" + delimiter + '"', open_at)
            close = n if close < 0 else close
            strings.append(text[open_at + 1:close])
            code.append('""')
            i = close + len(delimiter) + 2
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            strings.append(text[i + 1:j])
            code.append(c + c)
            i = j + 1
        else:
            code.append(c)
            i += 1
    return "".join(code), strings


def command_numbers(text):
    """(line, definition) of every command number that `text` defines."""
    code, _ = split_code(text)
    return [(code.count("\n", 0, match.start()) + 1, match.group(0).strip())
            for match in COMMAND_NUMBER.finditer(code)]


def check_command_numbers(root):
    breaches = []
    for name in source_files(root):
        if name.startswith("commands/") or name in COMMAND_NUMBER_EXCEPTIONS:
            continue
        for line, definition in command_numbers(read(os.path.join(root, name))):
            breaches.append(f"{name}:{line}: {definition} (command numbers live in "
                            "commands/CommandIds.h and commands/MessageNumbers.h)")
    for name, why in sorted(COMMAND_NUMBER_EXCEPTIONS.items()):
        path = os.path.join(root, name)
        if not os.path.exists(path) or not command_numbers(read(path)):
            breaches.append(f"{name}: numbers no command any more; take it off "
                            f"COMMAND_NUMBER_EXCEPTIONS ({why})")
    return breaches


def entity_names(text):
    _, strings = split_code(text)
    names = set()
    for literal in strings:
        names.update(ENTITY.findall(literal))
        if literal in ENTITY_NAMES:
            names.add(literal)
    return names


def check_entity_tables(root):
    breaches = []
    for name in source_files(root):
        if name.startswith("foundation/"):
            continue
        names = entity_names(read(os.path.join(root, name)))
        if len(names) >= 2 and name not in ENTITY_TABLE_EXCEPTIONS:
            breaches.append(f"{name}: writes the entities {', '.join(sorted(names))} by hand "
                            "(foundation/MarkupEscape.h and foundation/PlainText.h hold them)")
    for name, why in sorted(ENTITY_TABLE_EXCEPTIONS.items()):
        path = os.path.join(root, name)
        if not os.path.exists(path) or len(entity_names(read(path))) < 2:
            breaches.append(f"{name}: no entity table any more; take it off "
                            f"ENTITY_TABLE_EXCEPTIONS ({why})")
    return breaches


def git(root, *arguments):
    # Sources may hold bytes that are not UTF-8 (tests of encodings).
    return subprocess.run(["git", "-C", root, *arguments], capture_output=True, encoding="utf-8",
                          errors="replace")


def history_missing(root):
    """Why the changes since FORMAT_BASE cannot be seen, or None."""
    if shutil.which("git") is None:
        return "git is not installed"
    if git(root, "rev-parse", "--is-inside-work-tree").returncode != 0:
        return f"{root} is no git checkout"
    if git(root, "cat-file", "-e", FORMAT_BASE + "^{commit}").returncode != 0:
        return f"the checkout lacks the commit {FORMAT_BASE} (a shallow clone?)"
    return None


def changed_source_lines(root):
    """(file, line number, text) of every line added or changed since FORMAT_BASE
    in the program's sources, the working tree included."""
    diff = git(root, "diff", "--no-color", "--no-ext-diff", "-U0", FORMAT_BASE, "--", ".")
    lines, name, number = [], None, 0
    for line in diff.stdout.splitlines():
        if line.startswith("+++ "):
            path = line[4:]
            name = path[2:] if path.startswith("b/") else None
            if name and (not name.endswith(SOURCE_SUFFIXES) or
                         name.split("/")[0] in SKIPPED_FOLDERS or "/" not in name):
                name = None
        elif line.startswith("@@"):
            number = int(re.match(r"@@ -\S+ \+(\d+)", line).group(1))
        elif line.startswith("+") and name:
            lines.append((name, number, line[1:]))
            number += 1
    # Files not yet known to git are changes too.
    untracked = git(root, "ls-files", "--others", "--exclude-standard", "--", ".").stdout.split()
    for name in untracked:
        if name.endswith(SOURCE_SUFFIXES) and name.split("/")[0] not in SKIPPED_FOLDERS and "/" in name:
            for number, text in enumerate(read(os.path.join(root, name)).splitlines(), 1):
                lines.append((name, number, text))
    return lines


def literal_runs(text):
    """The runs of bare literals passed to a call in one line of code."""
    code, _ = split_code(text)
    runs = []
    for match in LITERAL_RUN.finditer(code):
        # The bracket the run stands in: a call's parenthesis, not a brace list.
        depth, at = 0, match.start()
        while at >= 0:
            if code[at] in ")]}":
                depth += 1
            elif code[at] in "([{":
                if depth == 0:
                    break
                depth -= 1
            at -= 1
        if at >= 0 and code[at] == "(":
            runs.append(match.group(0).lstrip("(,").strip())
    return runs


def check_literal_arguments(root):
    breaches = []
    for name, number, text in changed_source_lines(root):
        for run in literal_runs(text):
            breaches.append(f"{name}:{number}: a call takes the bare run '{run}' (name the "
                            "switches with constants beside the declaration, or pass an options "
                            "record)")
    return breaches


def formatted_sources(root):
    """Every source file under root but the build folders and git's own."""
    for folder, folders, files in os.walk(root):
        folders[:] = sorted(f for f in folders if f not in ("build", ".git"))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root)


def check_format(root):
    if shutil.which("clang-format") is None:
        return None
    names = list(formatted_sources(root))
    batches = [names[i:i + 40] for i in range(0, len(names), 40)]

    def unformatted(batch):
        # --dry-run prints one warning per line it would change, each
        # starting with the file's name.
        result = subprocess.run(["clang-format", "--dry-run", *batch], cwd=root,
                                capture_output=True, encoding="utf-8", errors="replace")
        return {line.split(":", 1)[0] for line in result.stderr.splitlines()
                if ": warning: code should be clang-formatted" in line}

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        found = sorted(set().union(*pool.map(unformatted, batches)))
    return [f"{name}: not as clang-format writes it; run 'clang-format -i {name}'"
            for name in found]


RULES = {
    "command_numbers": (check_command_numbers, False),
    "entity_tables": (check_entity_tables, False),
    "literal_arguments": (check_literal_arguments, True),
    "format": (check_format, False),
}


def running_under_ci():
    ci = os.environ.get("CI", "")
    return ci not in ("", "0", "false")


def check(rule, root):
    function, needs_history = RULES[rule]
    if needs_history:
        missing = history_missing(root)
        if missing:
            print(f"{rule}: {missing}")
            return 1 if running_under_ci() else SKIP
    breaches = function(root)
    if breaches is None:
        print(f"{rule}: clang-format is not installed")
        return 1 if running_under_ci() else SKIP
    for breach in breaches:
        print(breach)
    if not breaches:
        print(f"{rule}: kept")
    return 1 if breaches else 0


# The self-test: a small tree (a git checkout whose first commit stands for
# FORMAT_BASE) that keeps every rule, and one change of it per rule that must
# make that rule fail.
SELF_TEST_TREE = {
    ".clang-format": "BasedOnStyle: Google\nColumnLimit: 100\n",
    "commands/CommandIds.h": "enum LCommandId : int { kCmdOpen = 12, kCmdSave = 13 };\n",
    "foundation/Escape.cpp": 'const char* kTable[] = {"&amp;", "&lt;"};\n',
    "dsig/Canonicalizer.cpp": 'const char* a = "&amp;";\nconst char* b = "&lt;";\n',
    "xml/parsers/DocumentTypeText.cpp": 'auto t = {"&amp;", "&lt;"};\n',
    "frame/panes/LQuorriJSONPatchPane.h": "enum { kCmdAdd = 1171 };\n",
    "frame/panes/LQuorriWebServiceTesterPane.h": "enum { kCmdSend = 33110 };\n",
    "app/Frame.cpp": ('// "&amp;" and "&lt;" in a comment are no table.\n'
                      'const char* kLink = "a &amp; b";\n'
                      'int Open() { return Run(kCmdOpen, 0, 0); }\n'),
}
SELF_TEST_CHANGES = [
    # (rule, file, text appended (written instead after "="), text that must come out)
    ("command_numbers", "app/Frame.cpp", "enum { kCmdPrint = 14 };\n", "kCmdPrint = 14"),
    ("command_numbers", "app/Frame.cpp", "#define ID_PRINT 14\n", "ID_PRINT 14"),
    ("entity_tables", "app/Frame.cpp", 'const char* kOther = "&lt;";\n', "app/Frame.cpp: writes"),
    ("entity_tables", "xml/parsers/DocumentTypeText.cpp", '=auto t = {"&amp;"};\n',
     "take it off"),
    ("command_numbers", "frame/panes/LQuorriWebServiceTesterPane.h", "=enum { kSend };\n",
     "take it off"),
    ("literal_arguments", "app/Frame.cpp", "void F() { Show(x, true, false, -1); }\n",
     "'true, false, -1'"),
    ("format", "app/Frame.cpp", "int  Badly ( ) {return 1;}\n", "not as clang-format writes"),
]
# Changes that keep the rules: what must not be taken for a breach.
SELF_TEST_KEPT = [
    ("literal_arguments", "app/Frame.cpp", "const int kBox[] = {0, 0, 0};\n"),
    ("literal_arguments", "app/Frame.cpp", 'const char* kText = "(true, false, 0)";\n'),
    ("literal_arguments", "tests/app/Frame_test.cpp", "void T() { Show(true, false, 0); }\n"),
    ("format", "app/Frame.cpp", "int Fine() { return 1; }\n"),
]


def self_test():
    import contextlib
    import io

    global FORMAT_BASE
    saved_base = FORMAT_BASE

    def make(tree):
        folder = tempfile.mkdtemp(prefix="check-rules-")
        for name, text in tree.items():
            os.makedirs(os.path.dirname(os.path.join(folder, name)) or folder, exist_ok=True)
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(text)
        return folder

    def commit(folder, rule):
        if not RULES[rule][1]:
            return saved_base
        environment = dict(os.environ, GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@t",
                           GIT_COMMITTER_NAME="t", GIT_COMMITTER_EMAIL="t@t")
        for command in (["init", "-q"], ["add", "-A"], ["commit", "-q", "-m", "base"]):
            subprocess.run(["git", "-C", folder, *command], check=True, env=environment,
                           capture_output=True)
        return git(folder, "rev-parse", "HEAD").stdout.strip()

    def run(rule, folder):
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            status = check(rule, folder)
        return status, output.getvalue()

    def append(folder, name, text):
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w" if text.startswith("=") else "a", encoding="utf-8") as f:
            f.write(text[1:] if text.startswith("=") else text)

    failed = False
    try:
        for rule in RULES:
            folder = make(SELF_TEST_TREE)
            try:
                FORMAT_BASE = commit(folder, rule)
                status, output = run(rule, folder)
                if status != 0:
                    failed = True
                    print(f"{rule}: the sound tree fails:\n{output}")
            finally:
                shutil.rmtree(folder)
        for rule, name, added, expected in SELF_TEST_CHANGES:
            folder = make(SELF_TEST_TREE)
            try:
                FORMAT_BASE = commit(folder, rule)
                append(folder, name, added)
                status, output = run(rule, folder)
                if status != 1 or expected not in output:
                    failed = True
                    print(f"{rule}: {added.strip()!r} in {name} is not caught "
                          f"(expected '{expected}'):\n{output}")
                else:
                    print(f"{rule}: {added.strip()!r} in {name}: caught")
            finally:
                shutil.rmtree(folder)
        for rule, name, added in SELF_TEST_KEPT:
            folder = make(SELF_TEST_TREE)
            try:
                FORMAT_BASE = commit(folder, rule)
                append(folder, name, added)
                status, output = run(rule, folder)
                if status != 0:
                    failed = True
                    print(f"{rule}: {added.strip()!r} in {name} is taken for a breach:\n{output}")
            finally:
                shutil.rmtree(folder)
    finally:
        FORMAT_BASE = saved_base
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) < 2 or sys.argv[1] not in RULES:
        print(__doc__)
        return 2
    root = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..")
    return check(sys.argv[1], os.path.abspath(root))


if __name__ == "__main__":
    sys.exit(main())
