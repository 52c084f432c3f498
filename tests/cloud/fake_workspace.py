#!/usr/bin/env python3
"""A fake cloud workspace service for the client's tests.

Serves the service's REST resources over HTTPS on 127.0.0.1 below /api, keeps everything in
memory and writes its bound port to the ready file. Below /_fake the tests script answers by
path (status, body, delay, stall), read the request log and reset the state.
"""
import argparse
import base64
import email.parser
import email.policy
import hashlib
import json
import socket
import struct
import os
import ssl
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()
STATE = {}


def reset_state():
    STATE.clear()
    STATE.update({
        "users": {"inspector": "s3cret-Pw"},
        "access": set(), "refresh": set(), "counter": 0,
        "me": {"id": "u-1", "username": "inspector", "activeWorkspaceId": "ws-1"},
        "workspaces": [{"id": "ws-1", "name": "Main"}, {"id": "ws-2", "name": "Other"}],
        "projects": {}, "nodes": {}, "readings": {}, "images": {}, "next_id": 100,
        "scripts": [], "log": [],
    })
    # --- hub ---
    STATE["hub"] = {"mode": "normal", "scripts": [], "count": 0, "log": [], "push": []}
    # --- end hub ---


def next_id():
    STATE["next_id"] += 1
    return STATE["next_id"]


def ok(data=None):
    body = {"success": True}
    if data is not None:
        body["data"] = data
    return 200, body


def fail(status, code, message):
    return status, {"success": False, "error": {"code": code, "message": message}}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        # --- hub ---
        if self.path.split("?", 1)[0].endswith("/hubs/orvex"):
            return self.hub()
        # --- end hub ---
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def do_PUT(self):
        self.handle_any("PUT")

    def do_DELETE(self):
        self.handle_any("DELETE")

    def send(self, status, body, content_type="application/json"):
        data = body if isinstance(body, bytes) else (
            body.encode() if isinstance(body, str) else json.dumps(body).encode())
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_any(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        if self.path.startswith("/_fake/"):
            return self.control(method, raw)
        entry = {"method": method, "path": self.path,
                 "headers": {k: v for k, v in self.headers.items()},
                 "body": raw.decode("utf-8", "replace")}
        if self.headers.get_content_type() == "multipart/form-data":
            entry["parts"] = parse_multipart(self.headers.get("Content-Type"), raw)
        with LOCK:
            STATE["log"].append(entry)
            script = self.take_script(method)
        if script:
            if script.get("delay"):
                time.sleep(script["delay"])
            if script.get("stall"):
                # Headers, then nothing: the answer promises a body it never sends.
                self.send_response(script.get("status", 200))
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.flush()
                time.sleep(script.get("stall"))
                self.close_connection = True
                return
            if "status" in script:
                return self.send(script["status"], script.get("body", ""))
        with LOCK:
            status, body = self.serve(method, raw, entry)
        self.send(status, body)

    def take_script(self, method):
        plain = self.path.split("?", 1)[0]
        for script in STATE["scripts"]:
            if script.get("method", method) != method:
                continue
            if script["path"] not in (self.path, plain):
                continue
            times = script.get("times", 1)
            if times == 0:
                continue
            if times > 0:
                script["times"] = times - 1
            return script
        return None

    def control(self, method, raw):
        what = self.path[len("/_fake/"):]
        with LOCK:
            if what == "reset":
                reset_state()
                return self.send(200, {})
            if what == "script":
                STATE["scripts"].append(json.loads(raw))
                return self.send(200, {})
            if what == "log":
                return self.send(200, STATE["log"])
            if what == "clearlog":
                STATE["log"].clear()
                return self.send(200, {})
            if what == "me":
                STATE["me"].update(json.loads(raw))
                return self.send(200, {})
            if what == "state":
                return self.send(200, dump_state())
            # --- hub ---
            if what == "hub":
                STATE["hub"].update(json.loads(raw))
                return self.send(200, {})
            if what == "hubsend":
                STATE["hub"]["push"].extend(json.loads(raw)["frames"])
                return self.send(200, {})
            if what == "hublog":
                return self.send(200, STATE["hub"]["log"])
            # --- end hub ---
        self.send(404, {})

    def authorised(self):
        auth = self.headers.get("Authorization", "")
        return auth.startswith("Bearer ") and auth[len("Bearer "):] in STATE["access"]

    def new_tokens(self):
        STATE["counter"] += 1
        access, refresh = "acc-%d-tok" % STATE["counter"], "ref-%d-tok" % STATE["counter"]
        STATE["access"].add(access)
        STATE["refresh"].add(refresh)
        return access, refresh

    def serve(self, method, raw, entry):
        url = urllib.parse.urlsplit(self.path)
        segments = [urllib.parse.unquote(s) for s in url.path.split("/")[1:]]
        query = urllib.parse.parse_qs(url.query)
        if segments[:1] != ["api"]:
            return 404, {}
        seg = segments[1:]
        try:
            body = json.loads(raw) if raw and entry.get("parts") is None else None
        except ValueError:
            return 400, {"success": False, "error": {"code": "BAD_JSON", "message": "bad body"}}
        if method == "POST" and seg == ["auth", "token"]:
            if STATE["users"].get(body.get("username")) != body.get("password"):
                return 401, {"message": "wrong credentials"}
            access, refresh = self.new_tokens()
            return 200, {"id": "login-1", "accessToken": access, "refreshToken": refresh}
        if method == "POST" and seg == ["auth", "refresh", "token"]:
            token = body.get("refreshToken")
            if token not in STATE["refresh"]:
                return 401, {"message": "refresh refused"}
            STATE["refresh"].discard(token)
            access, refresh = self.new_tokens()
            return 200, {"accessToken": access, "refreshToken": refresh}
        if not self.authorised():
            return 401, {"success": False, "error": {"code": "AUTH", "message": "no token"}}
        if method == "GET" and seg == ["users", "me"]:
            me = dict(STATE["me"])
            me["workspaces"] = STATE["workspaces"]
            return ok(me)
        if len(seg) >= 3 and seg[0] == "workspaces" and seg[2] == "projects":
            return self.projects(method, seg[1], seg[3:], body, query)
        return 404, {}

    def projects(self, method, ws, rest, body, query):
        projects = STATE["projects"].setdefault(ws, {})
        if not rest:
            if method == "GET":
                return ok(list(projects.values()))
            if method == "POST":
                pid = "prj-%d" % next_id()
                project = {"id": pid, "name": body.get("name"), "alias": body.get("alias"),
                           "description": body.get("description"), "workspaceId": body.get("workspaceId")}
                projects[pid] = project
                STATE["nodes"][pid] = {}
                return ok(project)
            return 405, {}
        pid = rest[0]
        if pid not in projects:
            return fail(404, "NOT_FOUND", "project %s not found" % pid)
        if len(rest) == 1 and method == "DELETE":
            del projects[pid]
            STATE["nodes"].pop(pid, None)
            return ok()
        nodes = STATE["nodes"][pid]
        tree = rest[1:]
        if tree[:2] != ["tree", "nodes"]:
            return 404, {}
        tail = tree[2:]
        if not tail:
            if method == "GET":
                roots = [n for n in nodes.values() if "parentId" not in n]
                return ok(roots[0]) if roots else fail(404, "NOT_FOUND", "no root")
            if method == "POST":
                node = dict(body)
                if "parentId" in node and node["parentId"] not in nodes:
                    return fail(400, "NO_PARENT", "parent not found")
                node["id"] = next_id()
                nodes[node["id"]] = node
                return ok(node)
            return 405, {}
        if tail == ["readings"] and method == "DELETE":
            for nid in nodes:
                STATE["readings"].pop(nid, None)
            return ok()
        # --- plain readings ---
        if tail == ["readings"] and method == "POST":
            nid = body.get("treeNodeId")
            if nid not in nodes:
                return fail(404, "NOT_FOUND", "node not found")
            STATE["readings"].setdefault(nid, []).append(body.get("data"))
            return ok()
        # --- end plain readings ---
        if tail == ["readings", "trim"] and method == "POST":
            nid = body.get("treeNodeId")
            if nid not in nodes:
                return fail(404, "NOT_FOUND", "node not found")
            STATE["readings"].setdefault(nid, []).append(body.get("data"))
            return ok()
        if len(tail) == 2 and tail[0] == "orvexmeas" and method == "GET":
            for n in nodes.values():
                if n.get("type") == "measurement" and str(n.get("orvexId")) == tail[1]:
                    return ok(n)
            return fail(404, "NOT_FOUND", "measurement not found")
        try:
            nid = int(tail[0])
        except ValueError:
            return 404, {}
        if nid not in nodes:
            return fail(404, "NOT_FOUND", "node %d not found" % nid)
        node = nodes[nid]
        if len(tail) == 1:
            if method == "GET":
                result = dict(node)
                if query.get("childrenDepth") == ["1"]:
                    result["children"] = [n for n in nodes.values() if n.get("parentId") == nid]
                return ok(result)
            if method == "PUT":
                body["id"] = nid
                nodes[nid] = body
                return ok(body)
            if method == "DELETE":
                remove_subtree(nodes, nid)
                return ok()
            return 405, {}
        if tail[1:] == ["readings"] and method == "DELETE":
            STATE["readings"].pop(nid, None)
            return ok()
        if tail[1] == "images":
            images = STATE["images"].setdefault(nid, [])
            if len(tail) == 2 and method == "GET":
                return ok([{"id": i["id"], "originalFileName": i["originalFileName"]} for i in images])
            if len(tail) == 2 and method == "POST":
                return self.add_image(images)
            if len(tail) == 3 and method == "DELETE":
                kept = [i for i in images if str(i["id"]) != tail[2]]
                if len(kept) == len(images):
                    return fail(404, "NOT_FOUND", "image not found")
                images[:] = kept
                return ok()
        return 404, {}

    # --- hub ---
    # The live hub: the WebSocket upgrade, then frames over the same TLS connection. Each
    # connection follows a script (the last one repeats): the frames that answer the
    # handshake, those that answer the join and those sent right after. Texts are sent as
    # given, so a test puts the 0x1E separators where it wants them.
    def hub(self):
        with LOCK:
            hub = STATE["hub"]
            conn = hub["count"]
            hub["count"] += 1
            mode = hub["mode"]
            scripts = hub["scripts"] or [{}]
            script = scripts[min(conn, len(scripts) - 1)]
            hub["log"].append({"conn": conn, "t": time.time(), "event": "open", "path": self.path})
        if mode == "silent":
            # Accepts the upgrade request and never answers it.
            time.sleep(30)
            self.close_connection = True
            return
        if mode == "redirect":
            self.send_response(302)
            self.send_header("Location", self.path + "/elsewhere")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        key = self.headers.get("Sec-WebSocket-Key")
        if self.headers.get("Upgrade", "").lower() != "websocket" or not key:
            return self.send(400, {})
        accept = base64.b64encode(hashlib.sha1(
            (key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").encode()).digest()).decode()
        self.send_response(101)
        self.send_header("Upgrade", "websocket")
        self.send_header("Connection", "Upgrade")
        self.send_header("Sec-WebSocket-Accept", accept)
        self.end_headers()
        self.wfile.flush()
        self.close_connection = True
        sock = self.connection
        sock.settimeout(0.05)
        buf = b""
        step = 0
        while True:
            with LOCK:
                pushes = []
                if conn == hub["count"] - 1 and step == 2:
                    pushes, hub["push"] = hub["push"], []
            for text in pushes:
                sock.sendall(ws_frame(1, text.encode()))
            try:
                data = sock.recv(65536)
            except (socket.timeout, TimeoutError):
                continue
            except OSError:
                data = b""
            if not data:
                with LOCK:
                    hub["log"].append({"conn": conn, "t": time.time(), "event": "close"})
                return
            buf += data
            while True:
                frame = ws_parse(buf)
                if frame is None:
                    break
                opcode, payload, buf = frame
                if opcode == 8:
                    with LOCK:
                        hub["log"].append({"conn": conn, "t": time.time(), "event": "close"})
                    try:
                        sock.sendall(ws_frame(8, payload[:2]))
                    except OSError:
                        pass
                    return
                if opcode == 9:
                    sock.sendall(ws_frame(10, payload))
                    continue
                if opcode != 1:
                    continue
                text = payload.decode("utf-8", "replace")
                with LOCK:
                    hub["log"].append({"conn": conn, "t": time.time(), "event": "in", "text": text})
                if step == 0:
                    answers = script.get("handshake", ["{}\x1e"])
                    step = 1
                elif step == 1:
                    answers = script.get("join", ['{"type":3,"invocationId":"MeasureNow","result":null}\x1e'])
                    answers = answers + script.get("after", [])
                    step = 2
                else:
                    answers = []
                for answer in answers:
                    sock.sendall(ws_frame(1, answer.encode()))
    # --- end hub ---

    def add_image(self, images):
        parts = STATE["log"][-1].get("parts") or []
        files = [p for p in parts if p["name"] == "file"]
        if not files:
            return fail(400, "NO_FILE", "no file part")
        image = {"id": next_id(), "originalFileName": files[0]["filename"]}
        images.append(image)
        return ok(image)


# --- hub ---
def ws_frame(opcode, payload):
    head = bytes([0x80 | opcode])
    n = len(payload)
    if n < 126:
        head += bytes([n])
    elif n < 65536:
        head += bytes([126]) + struct.pack(">H", n)
    else:
        head += bytes([127]) + struct.pack(">Q", n)
    return head + payload


def ws_parse(buf):
    """One whole frame off the buffer: (opcode, payload, rest), or None while incomplete."""
    if len(buf) < 2:
        return None
    opcode, masked, n, i = buf[0] & 0x0F, buf[1] & 0x80, buf[1] & 0x7F, 2
    if n == 126:
        if len(buf) < 4:
            return None
        n, i = struct.unpack(">H", buf[2:4])[0], 4
    elif n == 127:
        if len(buf) < 10:
            return None
        n, i = struct.unpack(">Q", buf[2:10])[0], 10
    mask = b""
    if masked:
        if len(buf) < i + 4:
            return None
        mask, i = buf[i:i + 4], i + 4
    if len(buf) < i + n:
        return None
    payload = buf[i:i + n]
    if masked:
        payload = bytes(b ^ mask[j % 4] for j, b in enumerate(payload))
    return opcode, payload, buf[i + n:]
# --- end hub ---


def remove_subtree(nodes, nid):
    for child in [n["id"] for n in nodes.values() if n.get("parentId") == nid]:
        remove_subtree(nodes, child)
    nodes.pop(nid, None)
    STATE["readings"].pop(nid, None)
    STATE["images"].pop(nid, None)


def parse_multipart(content_type, raw):
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + raw)
    parts = []
    for part in message.iter_parts():
        parts.append({"name": part.get_param("name", header="content-disposition"),
                      "filename": part.get_filename(),
                      "type": part.get_content_type() if part.get("Content-Type") else None,
                      "data": base64.b64encode(part.get_payload(decode=True) or b"").decode()})
    return parts


def dump_state():
    return {"projects": STATE["projects"],
            "nodes": {p: list(n.values()) for p, n in STATE["nodes"].items()},
            "readings": {str(k): v for k, v in STATE["readings"].items()},
            "images": {str(k): v for k, v in STATE["images"].items()}}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--ready", required=True)
    args = parser.parse_args()
    reset_state()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    # Clients that give up (refused certificates, aborted transfers) are part of the tests.
    server.handle_error = lambda request, address: None
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    # The handshake happens in the connection's own thread, so one stuck client blocks nobody.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    temp = args.ready + ".tmp"
    with open(temp, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(temp, args.ready)
    server.serve_forever()


if __name__ == "__main__":
    main()
