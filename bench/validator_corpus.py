#!/usr/bin/env python3
"""Schemas and instances for the validator benchmark rows that python writes
faster than a C++ generator is worth:

  many FOLDER COUNT   a large draft-07 schema (about 1 MB: "$ref", "oneOf"
                      with a discriminating "const", "patternProperties",
                      formats) as FOLDER/schema.json and COUNT instance files
                      of about 200 bytes below FOLDER/instances; every tenth
                      instance is invalid
  expr FOLDER DEPTHS  a 2020-12 schema of filter expressions (every level a
                      "oneOf" of eight kinds that "$ref" back to the
                      expression) as FOLDER/expr.schema.json and, for each
                      depth of the comma-separated DEPTHS, a valid instance
                      FOLDER/expr-DEPTH.json nested that deep and an invalid
                      one FOLDER/expr-DEPTH-invalid.json (its innermost
                      literal is an object)
"""

import json
import os
import random
import sys

KINDS = 400


def many_schema():
    defs = {
        "name": {"type": "string", "minLength": 1, "maxLength": 64, "pattern": "^[a-z][a-z0-9_-]*$"},
        "version": {"type": "string", "pattern": "^[0-9]+\\.[0-9]+(\\.[0-9]+)?$"},
        "contact": {
            "type": "object",
            "properties": {"email": {"type": "string", "format": "email"},
                           "url": {"type": "string", "format": "uri"}},
            "additionalProperties": False,
        },
    }
    kinds = []
    for i in range(KINDS):
        props = {
            "kind": {"const": f"k{i}"},
            "name": {"$ref": "#/definitions/name"},
            "enabled": {"type": "boolean"},
            "size": {"type": "integer", "minimum": 0, "maximum": 1000 + i},
            "ratio": {"type": "number", "exclusiveMinimum": 0, "multipleOf": 0.5},
            "tags": {"type": "array", "items": {"type": "string", "maxLength": 16},
                     "uniqueItems": True, "maxItems": 8},
            "since": {"type": "string", "format": "date"},
            "owner": {"$ref": "#/definitions/contact"},
        }
        for j in range(12):
            props[f"option{j}"] = {"type": ["string", "integer"],
                                   "description": f"Option {j} of kind {i}: " + "x" * 40}
        defs[f"kind{i}"] = {
            "type": "object",
            "required": ["kind", "name"],
            "properties": props,
            "patternProperties": {"^x-[a-z]+$": {"type": "string"}},
            "additionalProperties": False,
        }
        kinds.append({"$ref": f"#/definitions/kind{i}"})
    return {
        "$schema": "http://json-schema.org/draft-07/schema#",
        "type": "object",
        "required": ["version", "entries"],
        "properties": {
            "version": {"$ref": "#/definitions/version"},
            "entries": {"type": "array", "items": {"oneOf": kinds}, "minItems": 1},
        },
        "patternProperties": {"^\\$": {}},
        "additionalProperties": False,
        "definitions": defs,
    }


def many_instance(rng, invalid):
    kind = rng.randrange(KINDS)
    entry = {"kind": f"k{kind}", "name": f"item-{rng.randrange(10**6)}", "enabled": True,
             "size": rng.randrange(1000), "tags": ["a", "b"], "since": "2026-12-17",
             "x-note": "checked"}
    if invalid:
        entry["size"] = -1
    return {"$comment": "generated", "version": "1.2.3", "entries": [entry]}


def write_json(path, value, indent=None):
    with open(path, "w", encoding="utf-8") as out:
        json.dump(value, out, indent=indent)


def many(folder, count):
    os.makedirs(os.path.join(folder, "instances"), exist_ok=True)
    write_json(os.path.join(folder, "schema.json"), many_schema(), indent=2)
    rng = random.Random(7)
    for n in range(count):
        write_json(os.path.join(folder, "instances", f"i{n:05d}.json"),
                   many_instance(rng, n % 10 == 9))


EXPR_OPS = ["and", "or", "not", "eq", "lt", "gt", "in"]


def expr_schema():
    defs = {"expr": {"oneOf": [{"$ref": f"#/$defs/{op}"} for op in EXPR_OPS + ["lit"]]}}
    for op in EXPR_OPS:
        defs[op] = {
            "type": "object",
            "required": ["op", "args"],
            "properties": {"op": {"const": op},
                           "args": {"type": "array", "items": {"$ref": "#/$defs/expr"},
                                    "minItems": 1}},
            "additionalProperties": False,
        }
    defs["lit"] = {
        "type": "object",
        "required": ["op", "value"],
        "properties": {"op": {"const": "lit"},
                       "value": {"type": ["string", "number", "boolean", "null"]}},
        "additionalProperties": False,
    }
    return {"$schema": "https://json-schema.org/draft/2020-12/schema",
            "$ref": "#/$defs/expr", "$defs": defs}


def expr_instance(depth, invalid):
    node = {"op": "lit", "value": {"bad": True} if invalid else 1}
    for level in range(depth):
        node = {"op": EXPR_OPS[level % len(EXPR_OPS)], "args": [node, {"op": "lit", "value": "v"}]}
    return node


def expr(folder, depths):
    os.makedirs(folder, exist_ok=True)
    write_json(os.path.join(folder, "expr.schema.json"), expr_schema(), indent=2)
    for depth in depths:
        write_json(os.path.join(folder, f"expr-{depth}.json"), expr_instance(depth, False))
        write_json(os.path.join(folder, f"expr-{depth}-invalid.json"), expr_instance(depth, True))


def main(argv):
    if len(argv) == 4 and argv[1] == "many":
        many(argv[2], int(argv[3]))
    elif len(argv) == 4 and argv[1] == "expr":
        expr(argv[2], [int(d) for d in argv[3].split(",")])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
