#!/usr/bin/env python3
"""Rewrites registrations whose data name is the member name into the once-named form:
t.Field("x", &T::x) -> SB_FIELD(x), t.Method("X", &T::X) -> SB_METHOD(X).
Run on files or folders: tools/name_registrations_once.py src"""
import pathlib
import re
import sys

PATTERN = re.compile(r't\.(Field|Method)\("(\w+)", &[\w:]+::(\w+)\);')


def rewrite(text: str) -> str:
    def one(m):
        kind, name, member = m.groups()
        if name != member:
            return m.group(0)
        return f"SB_{'FIELD' if kind == 'Field' else 'METHOD'}({name});"
    return PATTERN.sub(one, text)


for arg in sys.argv[1:] or ["src"]:
    root = pathlib.Path(arg)
    for path in [root] if root.is_file() else sorted(root.rglob("*.cpp")):
        old = path.read_text()
        new = rewrite(old)
        if new != old:
            path.write_text(new)
            print(path)
