#!/usr/bin/python3
"""Starts a desktop entry's action as a desktop does with files chosen:
desktop_action.py ENTRY ACTION PROGRAM PATH... runs the action's Exec line,
its first word replaced by PROGRAM (the build's copy) and %F by the paths,
passed as the bytes they are. The process becomes the program (exec), so the
caller's $! is its pid."""
import configparser
import os
import shlex
import sys


def exec_line(entry, action):
    parser = configparser.RawConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    parser.read(entry, encoding="utf-8")
    actions = parser["Desktop Entry"]["Actions"].strip(";").split(";")
    if action not in actions:
        raise SystemExit(f"{entry} lists no action {action!r}: {actions!r}")
    return parser[f"Desktop Action {action}"]["Exec"]


def command(line, program, paths):
    words = shlex.split(line)
    expanded = [os.fsencode(program)]
    for word in words[1:]:
        if word == "%F":
            expanded.extend(os.fsencode(path) for path in paths)
        elif word.startswith("%"):
            raise SystemExit(f"a field code the test does not expand: {word}")
        else:
            expanded.append(os.fsencode(word))
    return expanded


def main():
    entry, action, program = sys.argv[1:4]
    argv = command(exec_line(entry, action), program, sys.argv[4:])
    os.execv(argv[0], argv)


main()
