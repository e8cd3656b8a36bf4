#!/usr/bin/env python3
"""Messages from other programs, with the real components.

notify: run under dbus-run-session (a private session bus); three headless instances exchange
commands, names and recipients, and hostile commands are refused on the receiving side.
osc: the real listener on a free loopback port under a display, messages sent with oscsend and a
raw bundle datagram; the socket is bound to 127.0.0.1 only, a burst runs each line once, and
osc stop ends only our own listener; hostile addresses and string arguments are refused or stay one
word, and the listener ends with a program killed by a signal.
Usage: messages_links.py BINARY notify|osc. Exit 77 when a needed component is missing.
"""
import os, shutil, socket, struct, subprocess, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "graphics"))
from window_driver import Program, wait_for  # noqa: E402

BIN = sys.argv[1]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


class Instance(Program):
    """A headless instance on the test's session bus; send() returns once the line has run."""

    def __init__(self, args=()):
        self.dir = tempfile.mkdtemp(prefix="qxmsg")
        super().__init__(BIN, self.dir, args=["-nographics"] + list(args))

    def saw(self, text, count=1):
        """Waits until the text has come out `count` times (a message another instance sent)."""
        return bool(wait_for(lambda: self.read().count(text) >= count))

    def finish(self):
        out = super().finish()
        shutil.rmtree(self.dir, ignore_errors=True)
        return out


def notify_test():
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        return 77
    a = Instance()
    b = Instance()
    c = Instance(["-notify", "gamma", "Pct00r"])
    barriers = 0

    def barrier(*receivers):
        """Messages from one sender arrive in order: once a later one has run at each receiver,
        every earlier one has been handled there (run or refused)."""
        nonlocal barriers
        barriers += 1
        mark = "m-barrier-%d" % barriers
        a.send("notify all echo " + mark)
        for r in receivers:
            check(r.saw(mark), "%s never reached a listener" % mark)

    b.send("torus 2 3 60")
    b.send("notify listen 1")
    b.send("notify name beta")
    c.send("notify listen on")
    a.send("notify listen 1")
    a.send("notify all echo m-all")
    check(b.saw("m-all") and c.saw("m-all"), "the broadcast did not arrive")
    a.send('notify all "echo m-first; echo m-second"')
    a.send("notify beta echo m-beta")
    a.send("notify gamma echo m-gamma")
    a.send("notify nobody echo m-nobody")
    # Hostile lines: none may write a file, store a later command, start a shell or end the receiver.
    a.send("notify beta save evil.qkf")
    a.send('notify beta tfunc 1 "echo m-later"')
    a.send("notify beta alias zz echo m-alias")
    a.send("notify beta system touch shell-ran")
    a.send("notify beta stop")
    a.send("notify beta echo " + "xxxxxxxxx " * 40)
    a.send("notify view")
    barrier(b, c)
    b.send("zz")
    b.send("echo b-alive")
    check(not os.path.exists(os.path.join(b.dir, "evil.qkf")), "a received save wrote a file")
    check(not os.path.exists(os.path.join(b.dir, "shell-ran")), "a received line ran a shell")
    b.send("notify listen 0")
    a.send("notify all echo m-while-deaf")
    check(c.saw("m-while-deaf"), "the broadcast while b was deaf did not reach c")
    b.send("notify listen 1")  # a new manager, with the name QX<pid> again
    a.send("notify all echo m-again")
    check(b.saw("m-again"), "listening again after listen 0 did not work")
    with open(os.path.join(a.dir, "lines.qxs"), "w") as f:
        f.write("echo m-file-1\necho m-file-2\n")
    a.send("notify file lines.qxs")
    a.send("notify file")
    a.send("notify all notify file /etc/hostname")
    a.send("notify state busy")
    barrier(b, c)
    # An instance that takes the receiver's name is taken for the receiver itself.
    b.send("notify name beta")
    a.send("notify name beta")
    a.send("notify all echo m-same-name")
    a.send("notify gamma echo m-same-name-sent")
    check(c.saw("m-same-name") and c.saw("m-same-name-sent"), "the same-name broadcast did not reach c")
    # Whatever a sent b has reached the bus before the line c just ran; c's message to beta is
    # routed after it.
    c.send("notify beta echo m-after-same-name")
    check(b.saw("m-after-same-name"), "a message from c did not reach b")
    out_a, out_b, out_c = a.finish(), b.finish(), c.finish()
    lines_b = [l.strip() for l in out_b.replace("Quixoran> ", "\n").split("\n")]
    lines_c = [l.strip() for l in out_c.replace("Quixoran> ", "\n").split("\n")]
    check(lines_b.count("m-all") == 1 and lines_c.count("m-all") == 1, "broadcast not run once by each listener")
    check("m-all" not in out_a, "the sender ran its own broadcast")
    check(out_b.find("m-first") < out_b.find("m-second") and "m-second" in out_b, "';' pieces not run in order")
    check("m-beta" in out_b and "m-beta" not in out_c, "a message for beta reached the wrong listener")
    check("m-gamma" in out_c and "m-gamma" not in out_b, "the -notify name was not observed")
    check("m-nobody" not in out_b + out_c, "a message for nobody was run")
    check("setNotifyNames: >gamma< >Pct00r<" in out_c and "gamma listening to Pct00r" in out_c,
          "start-up names not reported")
    check("m-later" not in out_b and "m-alias" not in out_b, "a received line stored a command for later")
    check("unknown command: `zz'" in out_b, "a received alias definition was kept")
    check("b-alive" in out_b, "a received stop ended the receiver")
    check("too long, not run" in out_b and "xxxxxxxxx " * 30 not in out_b, "an over-long command was not refused")
    check("m-while-deaf" not in out_b, "a message acted while not listening")
    check("m-again" in out_b, "listening again after listen 0 did not work")
    check(out_b.find("m-file-1") < out_b.find("m-file-2") and "m-file-1" in out_b, "file lines not sent in order")
    check("usage: notify file FILENAME" in out_a, "notify file without a name")
    check("closed world: `notify' is not allowed here" in out_b, "a received line sent a file")
    check("m-same-name" not in out_b and "m-same-name" in out_c, "same-name instances did not ignore each other")
    # The view lines must be commands the receiver knows (the show command is not built yet).
    unknown = [l for l in out_c.split("\n") if "unknown command" in l and "`show'" not in l]
    check(not unknown and "viewmatrix" not in out_c, "the view lines held an unknown command: %r" % unknown)
    if failures:
        print("--- a\n" + out_a + "\n--- b\n" + out_b + "\n--- c\n" + out_c)
    return 1 if failures else 0


def free_udp_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def osc_padded(text):
    b = text.encode() + b"\0"
    return b + b"\0" * (-len(b) % 4)


def osc_test():
    if not os.environ.get("DISPLAY") or not shutil.which("oscsend") or not shutil.which("ss"):
        return 77
    arch = os.uname().machine
    # The build writes the listener beside the program, where the program looks for it.
    listener = os.path.join(os.path.dirname(os.path.abspath(BIN)), "dumpOSC-" + arch)
    if not os.path.exists(listener):
        return 77
    # An unrelated process with the listener's name: osc stop must leave it alone.
    decoy_dir = tempfile.mkdtemp(prefix="qxdecoy")
    decoy = os.path.join(decoy_dir, "dumpOSC-" + arch)
    shutil.copy(shutil.which("sleep"), decoy)
    bystander = subprocess.Popen([decoy, "60"])
    port = free_udp_port()
    home = tempfile.mkdtemp(prefix="qxmsg")
    q = Program(BIN, home)
    q.settle()
    q.send("torus 2 3 60")
    q.send("osc port 2047")
    q.send("osc port 2048")
    q.send("osc port %d" % port)
    q.send('alias /ping "echo ping-seen"')
    q.send('alias /say "echo said $0"')
    q.send("osc start")
    listening = lambda: [l for l in subprocess.run(["ss", "-lun"], capture_output=True, text=True).stdout.split("\n")
                         if (":%d " % port) in l]
    ours = wait_for(listening) or []
    check(len(ours) == 1 and "127.0.0.1:%d" % port in ours[0], "listener not bound to loopback only: %r" % ours)
    subprocess.run(["oscsend", "localhost", str(port), "/ping", "ii", "3", "4"])
    for n in range(40):
        subprocess.run(["oscsend", "localhost", str(port), "/ping", "i", str(100 + n)])
    subprocess.run(["oscsend", "localhost", str(port), "/save", "s", "evil.qkf"])
    # A bundle of one message, framed by our listener's "[ " and "]" lines.
    msg = osc_padded("/ping") + osc_padded(",i") + struct.pack(">i", 99)
    bundle = osc_padded("#bundle") + struct.pack(">II", 0, 1) + struct.pack(">I", len(msg)) + msg
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.sendto(bundle, ("127.0.0.1", port))
    s.close()
    # The listener passes the messages on in the order they came: the bundle's is the last.
    q.wait_for(lambda: "`/ping 99'" in q.read())
    q.sync()
    check(not os.path.exists(os.path.join(home, "evil.qkf")), "a received save wrote a file")
    # Hostile messages: an address that binds a key to Lua, and string arguments whose ';' or '"'
    # would start another command inside the alias's expansion.
    marks = tempfile.mkdtemp(prefix="qxoscmarks")
    planted = "func 1 lua . os.execute([[touch %s/func]])" % marks
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.sendto(osc_padded(planted) + osc_padded(","), ("127.0.0.1", port))
    s.close()
    subprocess.run(["oscsend", "localhost", str(port), "/say", "s", "x; lua . os.execute([[touch %s/semi]])" % marks])
    subprocess.run(["oscsend", "localhost", str(port), "/say", "s", 'y"; lua . os.execute([[touch %s/quote]]); "' % marks])
    q.wait_for(lambda: q.read().count("said ") >= 2)
    q.sync()
    check(os.listdir(marks) == [], "a received line reached Lua: %s" % os.listdir(marks))
    # While the user is in Lua line mode, a received line and a timed line are command lines still:
    # neither reaches Lua. (Lines are written without a sync: its markers would go to Lua too.)
    q.write('tfunc 1 "echo timed-in-line-mode"\n')
    q.write("lua begin\n")
    q.write('print("line-mode-" .. "on")\n')
    q.wait_for(lambda: "line-mode-on" in q.read())
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.sendto(osc_padded("os.execute([[touch %s/linemode]])" % marks) + osc_padded(","), ("127.0.0.1", port))
    s.sendto(osc_padded("echo osc-in-line-mode") + osc_padded(","), ("127.0.0.1", port))
    s.close()
    check(bool(q.wait_for(lambda: "osc-in-line-mode" in q.read())), "a received line in line mode ran as a command line")
    check(bool(q.wait_for(lambda: "timed-in-line-mode" in q.read())), "a timed line in line mode ran as a command line")
    q.write("lua end\n")
    q.sync()
    check(os.listdir(marks) == [], "a line received in Lua line mode reached Lua: %s" % os.listdir(marks))
    shutil.rmtree(marks, ignore_errors=True)
    q.send("osc stop")
    check(wait_for(lambda: not listening()), "osc stop left the listener running")
    check(bystander.poll() is None, "osc stop ended an unrelated process of the same name")
    bystander.kill()
    bystander.wait()
    shutil.rmtree(decoy_dir, ignore_errors=True)
    out = q.finish()
    shutil.rmtree(home, ignore_errors=True)
    check("bad value of 2047 for OSC port" in out and "OSC port is 2048" in out, "port bounds")
    check("listening for OSC messages on port %d" % port in out, "osc start not reported")
    check(out.count("`/ping 3 4'") == 1, "integer arguments not run as words")
    for n in range(40):
        check(out.count("`/ping %d'" % (100 + n)) == 1, "burst line %d not run exactly once" % n)
    check(out.count("ping-seen") == 42, "alias runs: %d" % out.count("ping-seen"))
    check(out.count("`/ping 99'") == 1, "the bundle's message was not run")
    check("unknown command: `['" not in out and "`['" not in out, "a bundle bracket line ran as a command")
    check("closed world: `func' is not allowed here" in out, "the planted binding was not refused by name")
    check("said x; lua . os.execute" in out and "said y'; lua . os.execute" in out,
          "a string argument did not stay one word")
    # The listener ends with the program however it ends: here by a signal it cannot catch.
    port2 = free_udp_port()
    home2 = tempfile.mkdtemp(prefix="qxmsg")
    k = Program(BIN, home2)
    k.settle()
    k.send("osc port %d" % port2)
    k.send("osc start")
    listening2 = lambda: [l for l in subprocess.run(["ss", "-lun"], capture_output=True, text=True).stdout.split("\n")
                          if (":%d " % port2) in l]
    check(bool(wait_for(listening2)), "the second listener did not start")
    k.p.kill()
    k.p.wait()
    check(wait_for(lambda: not listening2()), "the listener outlived a program killed by a signal")
    shutil.rmtree(home2, ignore_errors=True)
    if failures:
        print(out)
    return 1 if failures else 0


sys.exit(notify_test() if sys.argv[2] == "notify" else osc_test())
