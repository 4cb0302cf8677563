#!/usr/bin/env python3
"""Holds pibench's outputs against its JSON Schemas: each line of a *.jsonl
file against docs/schema/log-line.schema.json, each *.json file against
docs/schema/report.schema.json. Arguments: files or directories of them.
Prints what it checked; exits 1 at the first file that does not validate."""
import json
import pathlib
import sys

import jsonschema

schemas = pathlib.Path(__file__).resolve().parent.parent / "docs" / "schema"
checker = {suffix: jsonschema.Draft202012Validator(json.loads((schemas / name).read_text()))
           for suffix, name in ((".jsonl", "log-line.schema.json"), (".json", "report.schema.json"))}
files = lines = 0
for argument in sys.argv[1:]:
    path = pathlib.Path(argument)
    for file in sorted(path.rglob("*")) if path.is_dir() else [path]:
        if file.suffix not in checker or file.name.endswith(".schema.json"):
            continue
        text = file.read_text(encoding="utf-8", errors="replace")
        documents = text.splitlines() if file.suffix == ".jsonl" else [text]
        for number, document in enumerate(documents, 1):
            if not document.strip():
                continue
            error = jsonschema.exceptions.best_match(checker[file.suffix].iter_errors(json.loads(document)))
            if error is not None:
                sys.exit(f"{file}:{number}: {error.message} at {list(error.absolute_path)}")
            lines += 1
        files += 1
print(f"{files} files, {lines} documents valid")
