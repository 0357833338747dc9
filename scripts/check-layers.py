#!/usr/bin/env python3
"""Checks that the project's libraries depend on each other downward only.

Every library is made by tesloom_add_library in some CMakeLists.txt; its
sources are the files of that folder and of the folders it names after
FOLDERS. A library depends on another when its CMake link list names it or
when one of its files includes a header of the other. The check fails when
these dependencies form a cycle, and when a file includes a header of a
library that its own library does not reach through its link list (the build
then works only because something else happens to link it).

Usage: check-layers.py [source root]
"""

import os
import re
import sys

ADD_LIBRARY = re.compile(r"tesloom_add_library\(([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
SKIPPED_FOLDERS = {"build", "tests", "fuzz", "bench", ".git"}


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


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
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

    if not failed:
        print(f"{len(libraries)} libraries, {sum(len(t) for t in graph.values())} "
              "dependencies, all downward.")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
