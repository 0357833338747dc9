#!/usr/bin/env python3
"""Checks that the project's libraries depend on each other downward only.

Every library is made by tesloom_add_library in some CMakeLists.txt; its
sources are the files of that folder and of the folders it names after
FOLDERS. A library depends on another when its CMake link list names it or
when one of its files includes a header of the other. The check fails when
these dependencies form a cycle, and when a file includes a header of a
library that its own library does not reach through its link list (the build
then works only because something else happens to link it).

More rules: the folder rules of FOLDER_RULES (what the files of a folder
never include, also inside one library); the nesting of the folders (a
library whose folder lies inside another library's folder stands below that
library, and no library outside the folder stands between the two: the
folder tree is the library graph); the feature libraries of the windowed
program (the libraries in the sub-folders of app/), which only the libraries
of app/ depend on and which do not depend on each other but where
FEATURE_LINKS says why; and the test programs of tests/, whose files (and the
test headers they include) may include headers only of the libraries that the
program's link list reaches.

Usage: check-layers.py [source root]
       check-layers.py --self-test   (shows that every rule can fail)
"""

import glob
import os
import re
import shutil
import sys
import tempfile

ADD_LIBRARY = re.compile(r"tesloom_add_library\(([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s+["<]([^">]+)[">]', re.M)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
SKIPPED_FOLDERS = {"build", "tests", "fuzz", "bench", ".git"}

# (folder, included prefix, why): no file of the folder or of its sub-folders
# includes a header whose path starts with the prefix.
FOLDER_RULES = [
    ("editor/document", "editor/views/",
     "a document reaches its views only through the view interfaces beside it and the view "
     "factory it is given"),
    ("editor/document", "wx/aui/",
     "the document holds no window: the tabs belong to the editor window"),
    ("dialogs/controls/model", "wx/", "the models of the controls need no window"),
    ("commands", "wx/", "the command ids, texts and message numbers need no window"),
]

# The folder whose sub-folders hold the features of the windowed program: one
# library each, linked by the application, beside each other.
FEATURE_ROOT = "app"
# (feature library, feature library it may depend on, why).
FEATURE_LINKS = [
    ("app_options", "app_sign",
     "the certificates page of the Options sheet assigns a certificate with the signing "
     "feature's certificate chooser"),
]


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def find_libraries(root):
    """Library name -> (folders, linked names), from every CMakeLists.txt."""
    libraries = {}
    for folder, subfolders, files in os.walk(root):
        relative = os.path.relpath(folder, root).replace(os.sep, "/")
        if relative.split("/")[0] in SKIPPED_FOLDERS:
            subfolders[:] = []
            continue
        if "CMakeLists.txt" not in files:
            continue
        text = re.sub(r"#[^\n]*", "", read(os.path.join(folder, "CMakeLists.txt")))
        for call in ADD_LIBRARY.finditer(text):
            words = call.group(1).split()
            name, section = words[0], None
            folders = [] if relative == "." else [relative]
            links = []
            for word in words[1:]:
                if word in ("FOLDERS", "LINKS"):
                    section = word
                elif section == "FOLDERS":
                    folders.append(f"{relative}/{word}" if relative != "." else word)
                elif section == "LINKS":
                    links.append(word)
            libraries[name] = (folders, links)
    return libraries


def owner_by_folder(libraries):
    owners = {}
    for name, (folders, _) in libraries.items():
        for folder in folders:
            owners[folder] = name
    return owners


def include_edges(root, owners):
    """(from library, to library) -> the first 'file: included' that makes it."""
    edges = {}
    for folder, library in owners.items():
        path = os.path.join(root, folder)
        for entry in sorted(os.listdir(path)):
            if not entry.endswith(SOURCE_SUFFIXES):
                continue
            source = f"{folder}/{entry}"
            for included in INCLUDE.findall(read(os.path.join(path, entry))):
                target = owners.get(os.path.dirname(included))
                if target is not None and target != library:
                    edges.setdefault((library, target), f"{source}: {included}")
    return edges


def find_cycle(graph):
    """A list of libraries that form a cycle, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for next_node in sorted(graph.get(node, ())):
            if state.get(next_node) == "open":
                return stack[stack.index(next_node):] + [next_node]
            if next_node not in state:
                found = visit(next_node)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def reachable(graph, start):
    seen, pending = set(), [start]
    while pending:
        for next_node in graph.get(pending.pop(), ()):
            if next_node not in seen:
                seen.add(next_node)
                pending.append(next_node)
    return seen


def folder_rule_breaches(root, owners):
    """'file: included (why)' for every include that a folder rule forbids."""
    breaches = []
    for folder in sorted(owners):
        path = os.path.join(root, folder)
        for entry in sorted(os.listdir(path)):
            if not entry.endswith(SOURCE_SUFFIXES):
                continue
            source = f"{folder}/{entry}"
            includes = ANY_INCLUDE.findall(read(os.path.join(path, entry)))
            for ruled, prefix, why in FOLDER_RULES:
                if folder != ruled and not folder.startswith(ruled + "/"):
                    continue
                for included in includes:
                    if included.startswith(prefix):
                        breaches.append(f"{source}: {included} ({why})")
    return breaches


def nesting_breaches(libraries, graph):
    """(library, outer library, what is wrong) for every library whose folder lies
    inside the folder of another that it does not stand below as a part of it."""
    home = {name: folders[0] for name, (folders, _) in libraries.items() if folders}

    def inside(name, outer):
        return home[name] == home[outer] or home[name].startswith(home[outer] + "/")

    breaches = []
    for name in sorted(home):
        for outer in sorted(home):
            if outer == name or not home[name].startswith(home[outer] + "/"):
                continue
            below_outer = reachable(graph, outer)
            if name not in below_outer:
                breaches.append((name, outer, f"{outer} does not reach it"))
                continue
            between = sorted(other for other in below_outer
                             if not inside(other, outer) and name in reachable(graph, other))
            if between:
                breaches.append((name, outer, f"{', '.join(between)}, outside {home[outer]}/, "
                                              "stand between them"))
    return breaches


def feature_breaches(libraries, graph):
    """'what is wrong' for every dependency on a feature library from outside
    the application's folder, and between two features that FEATURE_LINKS
    does not allow."""
    home = {name: folders[0] for name, (folders, _) in libraries.items() if folders}
    features = {name for name, folder in home.items() if folder.startswith(FEATURE_ROOT + "/")}
    allowed = {(source, target) for source, target, _ in FEATURE_LINKS}
    breaches = []
    for name in sorted(graph):
        for target in sorted(graph[name] & features):
            folder = home.get(name, "")
            if folder != FEATURE_ROOT and not folder.startswith(FEATURE_ROOT + "/"):
                breaches.append(f"{name} depends on the feature {target}; only the libraries of "
                                f"{FEATURE_ROOT}/ do")
            elif name in features and target != name and (name, target) not in allowed:
                breaches.append(f"the feature {name} depends on the feature {target}, which "
                                "FEATURE_LINKS does not allow")
    return breaches


CMAKE_CALL = re.compile(r"\b(tesloom_add_tests|add_executable|target_link_libraries|"
                        r"target_include_directories|file|set)\(([^)]*)\)", re.S)
LINK_KEYWORDS = {"PRIVATE", "PUBLIC", "INTERFACE"}


def find_test_programs(root):
    """Test program -> (source files, include folders, linked names), from tests/."""
    programs = {}
    for folder, _, files in os.walk(os.path.join(root, "tests")):
        if "CMakeLists.txt" not in files:
            continue
        text = re.sub(r"#[^\n]*", "", read(os.path.join(folder, "CMakeLists.txt")))
        variables = {"PROJECT_SOURCE_DIR": root, "CMAKE_CURRENT_SOURCE_DIR": folder}

        def expand(word):
            word = re.sub(r"\$\{(\w+)\}", lambda m: variables.get(m.group(1), "\0"), word)
            return [] if "\0" in word else word.split(";")

        def path_of(word):
            return os.path.normpath(os.path.join(folder, word))

        for call, arguments in CMAKE_CALL.findall(text):
            words = [w for word in arguments.split() for w in expand(word)]
            if not words:
                continue
            if call == "set":
                variables[words[0]] = ";".join(words[1:])
            elif call == "file" and words[0] == "GLOB" and len(words) > 2:
                found = []
                for pattern in words[2:]:
                    if pattern != "CONFIGURE_DEPENDS":
                        found += sorted(glob.glob(path_of(pattern)))
                variables[words[1]] = ";".join(found)
            elif call == "tesloom_add_tests":
                sources = sorted(glob.glob(os.path.join(folder, "*_test.cpp")))
                links = words[words.index("LINKS") + 1:] if "LINKS" in words else []
                programs[words[0]] = (sources, [folder], links)
            elif call == "add_executable":
                programs[words[0]] = ([path_of(w) for w in words[1:]], [folder], [])
            elif call in ("target_link_libraries", "target_include_directories"):
                if words[0] not in programs:
                    continue
                named = [w for w in words[1:] if w not in LINK_KEYWORDS]
                if call == "target_link_libraries":
                    programs[words[0]][2].extend(named)
                else:
                    programs[words[0]][1].extend(path_of(w) for w in named)
    return programs


def test_include_breaches(root, owners, links):
    """'program: file: included' for every header of a library the program does not reach."""
    breaches = []
    for program, (sources, include_folders, linked) in sorted(find_test_programs(root).items()):
        reached = set()
        for name in linked:
            # The sanitizer-free twins of tests/xml/java stand for their library.
            if name.endswith("_plain") and name[:-len("_plain")] in links:
                name = name[:-len("_plain")]
            if name in links:
                reached |= {name} | reachable(links, name)
        pending, seen = list(sources), set()
        while pending:
            source = pending.pop()
            if source in seen or not os.path.isfile(source):
                continue
            seen.add(source)
            for included in INCLUDE.findall(read(source)):
                target = owners.get(os.path.dirname(included))
                if target is not None:
                    if target not in reached:
                        where = os.path.relpath(source, root).replace(os.sep, "/")
                        breaches.append(f"{program}: {where}: {included} ({target})")
                    continue
                # A header of the tests themselves: its includes count too.
                for base in [os.path.dirname(source), root] + include_folders:
                    candidate = os.path.normpath(os.path.join(base, included))
                    if os.path.isfile(candidate):
                        pending.append(candidate)
                        break
    return breaches


def check(root):
    libraries = find_libraries(root)
    owners = owner_by_folder(libraries)
    includes = include_edges(root, owners)

    links = {name: {l for l in linked if l in libraries}
             for name, (_, linked) in libraries.items()}
    graph = {name: set(targets) for name, targets in links.items()}
    for source, target in includes:
        graph[source].add(target)

    failed = False
    cycle = find_cycle(graph)
    if cycle:
        failed = True
        print("The libraries form a cycle: " + " -> ".join(cycle))
        for source, target in zip(cycle, cycle[1:]):
            reasons = []
            if target in links[source]:
                reasons.append("linked")
            if (source, target) in includes:
                reasons.append(includes[(source, target)])
            print(f"  {source} -> {target}: {'; '.join(reasons)}")

    for (source, target), where in sorted(includes.items()):
        if target not in reachable(links, source):
            failed = True
            print(f"{source} includes a header of {target} without linking it: {where}")

    for breach in folder_rule_breaches(root, owners):
        failed = True
        print(f"Folder rule broken: {breach}")

    for name, outer, what in nesting_breaches(libraries, graph):
        failed = True
        print(f"Folder nesting broken: {name} lies in the folder of {outer}, but {what}")

    for breach in feature_breaches(libraries, graph):
        failed = True
        print(f"Feature rule broken: {breach}")

    for breach in test_include_breaches(root, owners, links):
        failed = True
        print(f"A test includes a header of a library it does not link: {breach}")

    if not failed:
        print(f"{len(libraries)} libraries, {sum(len(t) for t in graph.values())} "
              "dependencies, all downward; folder rules, nesting, features and test links "
              "kept.")
    return 1 if failed else 0


# The self-test: a small tree that passes, and one change of it per rule that
# must make the check fail with the rule's message.
SELF_TEST_TREE = {
    "low/CMakeLists.txt": "tesloom_add_library(low)\n",
    "low/Low.h": "#pragma once\n",
    "high/CMakeLists.txt": "tesloom_add_library(high LINKS low high_inner)\n",
    "high/inner/CMakeLists.txt": "tesloom_add_library(high_inner)\n",
    "high/inner/Inner.h": "#pragma once\n",
    "high/High.h": '#include "low/Low.h"\n',
    "editor/CMakeLists.txt": "tesloom_add_library(editor FOLDERS document views LINKS low)\n",
    "editor/document/Document.h": '#include "low/Low.h"\n',
    "editor/views/View.h": '#include "editor/document/Document.h"\n',
    "tests/low/CMakeLists.txt": "tesloom_add_tests(low_tests LINKS low)\n",
    "tests/low/Low_test.cpp": '#include "low/Low.h"\n#include "tests/low/Helper.h"\n',
    "tests/low/Helper.h": "#pragma once\n",
    "tests/high/CMakeLists.txt":
        "add_executable(high_window_tests ${PROJECT_SOURCE_DIR}/tests/high/window/W.cpp)\n"
        "target_link_libraries(high_window_tests PRIVATE high GTest::gtest)\n",
    "tests/high/window/W.cpp": '#include "high/High.h"\n#include "low/Low.h"\n',
    "app/CMakeLists.txt": "tesloom_add_library(app LINKS low app_one app_two)\n",
    "app/one/CMakeLists.txt": "tesloom_add_library(app_one LINKS low)\n",
    "app/one/One.h": '#include "low/Low.h"\n',
    "app/two/CMakeLists.txt": "tesloom_add_library(app_two LINKS low)\n",
    "app/two/Two.h": '#include "low/Low.h"\n',
    "side/CMakeLists.txt": "tesloom_add_library(side LINKS low)\n",
}
SELF_TEST_BREACHES = [
    ("a cycle", "low/Low.h", '#include "high/High.h"\n', "form a cycle"),
    ("an unlinked include", "editor/views/View.h", '#include "high/High.h"\n',
     "without linking it"),
    ("a folder rule inside a library", "editor/document/Document.h",
     '#include "editor/views/View.h"\n', "Folder rule broken"),
    ("a test header of an unlinked library", "tests/low/Helper.h", '#include "high/High.h"\n',
     "does not link: low_tests: tests/low/Helper.h"),
    ("a library outside a folder between the folder's library and its sub-folder's",
     "low/CMakeLists.txt", "tesloom_add_library(low LINKS high_inner)\n",
     "Folder nesting broken: high_inner lies in the folder of high, but low"),
    ("a window test of an unlinked library", "tests/high/window/W.cpp",
     '#include "editor/views/View.h"\n', "does not link: high_window_tests"),
    ("a feature linked from outside the application", "side/CMakeLists.txt",
     "tesloom_add_library(side2 LINKS app_one)\n",
     "Feature rule broken: side2 depends on the feature app_one"),
    ("a feature that depends on another", "app/two/CMakeLists.txt",
     "tesloom_add_library(app_two_extra LINKS app_one)\n",
     "Feature rule broken: the feature app_two_extra depends on the feature app_one"),
]


def self_test():
    import contextlib
    import io

    def run(tree):
        folder = tempfile.mkdtemp(prefix="check-layers-")
        try:
            for name, text in tree.items():
                os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
                with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                    f.write(text)
            output = io.StringIO()
            with contextlib.redirect_stdout(output):
                status = check(folder)
            return status, output.getvalue()
        finally:
            shutil.rmtree(folder)

    failed = False
    status, output = run(SELF_TEST_TREE)
    if status != 0:
        failed = True
        print("The sound tree fails:\n" + output)
    for what, name, added, expected in SELF_TEST_BREACHES:
        tree = dict(SELF_TEST_TREE)
        tree[name] = tree.get(name, "") + added
        status, output = run(tree)
        if status == 0 or expected not in output:
            failed = True
            print(f"{what} is not caught (expected '{expected}'):\n{output}")
        else:
            print(f"{what}: caught")
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    return check(os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                                 os.path.join(os.path.dirname(__file__), "..")))


if __name__ == "__main__":
    sys.exit(main())
