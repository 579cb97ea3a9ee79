"""Input reading shared by the Python peers of bench/compare: the nodes and edges files in their
bare-array or wrapper-object form, and the edge reader's first-string-of-these-keys rule."""
import json


def records(path, key):
    with open(path, "rb") as f:
        data = json.load(f)
    if isinstance(data, dict):
        data = data.get(key) or []
    return data or []


def first_string(rec, keys):
    for k in keys:
        v = rec.get(k)
        if isinstance(v, str):
            return v
    return ""
