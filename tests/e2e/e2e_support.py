"""What the end-to-end tests share: running tools, checks, waiting, and
screenshots of the whole X screen kept for people to look at."""
import os
import subprocess
import tempfile
import time


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


def check(condition, what):
    if not condition:
        raise AssertionError(what)
    print("ok:", what, flush=True)


def wait_for(predicate, what, timeout=20.0, step=0.05):
    end = time.time() + timeout
    while time.time() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    raise AssertionError("timed out waiting for " + what)


def shot(folder, name):
    path = os.path.join(folder, name + ".png")
    run("import", "-window", "root", path)
    return path


def copies(folder):
    web = os.path.join(folder, "Ambrelo_Web")
    return sorted(os.listdir(web)) if os.path.isdir(web) else []


def private_home(prefix):
    """A new folder standing for the user's home, and an environment whose
    settings, data and runtime folders are inside it."""
    home = tempfile.mkdtemp(prefix=prefix)
    env = dict(os.environ)
    for var, sub in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"), ("XDG_RUNTIME_DIR", "run")):
        env[var] = os.path.join(home, sub)
        os.makedirs(env[var], mode=0o700)
    return home, env
