#!/usr/bin/env python3
"""The deepest stack of a DOS program, from the call graph the compiler
writes (-fcallgraph-info=su: one .ci file per object, each function's own
frame in bytes and the calls it makes).

    stack_bound.py BUDGET MARGIN FILE.ci... [--through NAME...]

Follows every call chain from main. A frame of unknown size, a call
through a pointer and recursion cannot be bounded and fail the check, as
does a chain whose frames plus MARGIN (interrupts and BIOS routines that
run on the program's stack) exceed BUDGET. Prints the deepest chain and,
for each function named after --through, the deepest chain through it."""
import re
import sys


def load(files):
    frames, calls, names = {}, {}, {}
    node = re.compile(r'node: \{ title: "([^"]*)" label: "([^"]*)"')
    edge = re.compile(r'edge: \{ sourcename: "([^"]*)" targetname: "([^"]*)"')
    for path in files:
        with open(path) as f:
            for line in f:
                m = node.search(line)
                if m:
                    title, label = m.groups()
                    parts = label.split('\\n')
                    names.setdefault(title, parts[0])
                    if len(parts) >= 3:
                        b = re.match(r'(\d+) bytes \(([^)]*)\)', parts[2])
                        if b:
                            frames[title] = (int(b.group(1)), b.group(2))
                    continue
                m = edge.search(line)
                if m:
                    calls.setdefault(m.group(1), set()).add(m.group(2))
    return frames, calls, names


def main():
    args = sys.argv[1:]
    through = []
    if '--through' in args:
        i = args.index('--through')
        through = args[i + 1:]
        args = args[:i]
    budget, margin = int(args[0]), int(args[1])
    frames, calls, names = load(args[2:])
    problems = []
    memo = {}

    def deepest(f, stack):
        """(bytes, chain) of the deepest chain from f."""
        if f in memo:
            return memo[f]
        if f in stack:
            problems.append('recursion: ' + ' -> '.join(names.get(g, g) for g in stack + [f]))
            return (0, [f])
        if f == '__indirect_call':
            problems.append('a call through a pointer in ' + names.get(stack[-1], stack[-1]))
            return (0, [f])
        size, kind = frames.get(f, (0, 'static'))
        if 'bounded' not in kind and kind != 'static':
            problems.append('a frame of unknown size: ' + names.get(f, f))
        if f not in frames and f in calls:
            problems.append('no frame size for ' + names.get(f, f))
        best = (0, [])
        for g in sorted(calls.get(f, ())):
            d = deepest(g, stack + [f])
            if d[0] > best[0]:
                best = d
        memo[f] = (size + best[0], [f] + best[1])
        return memo[f]

    def show(chain):
        return ' -> '.join('%s %d' % (names.get(g, g).split('(')[0].split(' ')[-1], frames.get(g, (0,))[0])
                           for g in chain)

    total, chain = deepest('main', [])
    status = 0
    for p in sorted(set(problems)):
        print('FAIL: ' + p)
        status = 1
    print('deepest: %d bytes + %d margin of %d: %s' % (total, margin, budget, show(chain)))
    if total + margin > budget:
        print('FAIL: the stack does not fit its %d bytes' % budget)
        status = 1
    for name in through:
        keys = [k for k in frames if names.get(k, '').split('(')[0].split(' ')[-1] == name]
        for k in keys:
            # The deepest chain from main that passes through k.
            best = None

            def down(f, path):
                nonlocal best
                if f == k:
                    d = deepest(k, [])
                    t = sum(frames.get(g, (0,))[0] for g in path) + d[0]
                    if best is None or t > best[0]:
                        best = (t, path + d[1])
                    return
                for g in calls.get(f, ()):
                    if g not in path and g != '__indirect_call':
                        down(g, path + [f])
            down('main', [])
            if best:
                print('through %s: %d bytes: %s' % (name, best[0], show(best[1])))
    return status


sys.exit(main())
