#!/usr/bin/env python3
"""Where the test suite's CPU goes: runs the CTest entries of a built test tree as `ctest --preset dev`
does (the same commands, working folders and environment), N at a time, and records each entry's wall
time and CPU (user and system, with the children it waited for: the crash tests' writers, the DNS-SD
children), its page faults and peak memory. The wall of the README's test command is the suite's CPU
over the cores, so the CPU is the figure to compare; it moves much less with the machine's load.

    python3 bench/suite_cpu.py [--build build/dev] [-j 8] [-R regex] [--out file.json]

Prints one line per entry as it ends, then the totals; --out keeps both as JSON. A side by side of
two trees (another build folder with other flags) is two runs with the same -R.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def preset_environment():
    # The dev test preset's environment, with ${sourceDir} filled in.
    with open(os.path.join(SOURCE, 'CMakePresets.json')) as f:
        presets = json.load(f)
    preset = next(p for p in presets['testPresets'] if p['name'] == 'dev')
    return {k: v.replace('${sourceDir}', SOURCE) for k, v in preset.get('environment', {}).items()}


def run_entry(test, base_env):
    env = dict(base_env)
    cwd, pass_patterns = None, None
    for prop in test.get('properties', []):
        if prop['name'] == 'ENVIRONMENT':
            for pair in prop['value']:
                key, value = pair.split('=', 1)
                env[key] = value
        elif prop['name'] == 'WORKING_DIRECTORY':
            cwd = prop['value']
        elif prop['name'] == 'PASS_REGULAR_EXPRESSION':
            pass_patterns = prop['value']
    start = time.time()
    process = subprocess.Popen(test['command'], cwd=cwd, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
    output = process.stdout.read().decode(errors='replace')
    # wait4: the entry's own resource use, children it waited for included.
    _, status, usage = os.wait4(process.pid, 0)
    ok = os.waitstatus_to_exitcode(status) == 0
    if pass_patterns:
        ok = any(re.search(p, output) for p in pass_patterns)
    entry = {'name': test['name'], 'wall': round(time.time() - start, 2), 'user': round(usage.ru_utime, 2),
             'sys': round(usage.ru_stime, 2), 'minflt': usage.ru_minflt, 'maxrss_mb': usage.ru_maxrss // 1024,
             'ok': ok}
    print(json.dumps(entry), flush=True)
    if not ok:
        sys.stderr.write(f'--- {test["name"]} failed:\n{output[-4000:]}\n')
    return entry


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--build', default=os.path.join(SOURCE, 'build', 'dev'))
    parser.add_argument('-j', type=int, default=8)
    parser.add_argument('-R', default='', help='only the entries whose name matches')
    parser.add_argument('--out')
    args = parser.parse_args()

    listing = json.loads(subprocess.check_output(['ctest', '--test-dir', args.build, '--show-only=json-v1']))
    tests = [t for t in listing['tests'] if re.search(args.R, t['name'])]
    if not tests:
        sys.exit('no CTest entry matches')
    os.makedirs(os.path.join(args.build, 'test-reports'), exist_ok=True)
    base_env = dict(os.environ)
    base_env.update(preset_environment())

    started, load_before = time.time(), os.getloadavg()
    with ThreadPoolExecutor(args.j) as pool:
        entries = list(pool.map(lambda t: run_entry(t, base_env), tests))
    totals = {'when': time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime(started)), 'build': args.build,
              'entries': len(entries), 'jobs': args.j, 'wall': round(time.time() - started, 1),
              'user': round(sum(e['user'] for e in entries), 1), 'sys': round(sum(e['sys'] for e in entries), 1),
              'load_before': [round(x, 1) for x in load_before],
              'load_after': [round(x, 1) for x in os.getloadavg()],
              'failed': [e['name'] for e in entries if not e['ok']]}
    print(json.dumps(totals))
    if args.out:
        with open(args.out, 'w') as f:
            json.dump({'totals': totals, 'entries': entries}, f, indent=1)
    sys.exit(1 if totals['failed'] else 0)


if __name__ == '__main__':
    main()
