// The live view's page: HTML, CSS and JavaScript in one, nothing fetched
// from elsewhere. Everything goes over one WebSocket (/socket): the
// pictures come as PNGs for the <img>, sized from the image itself; the
// status comes as JSON; the keys and the stick go as text commands, and
// "alive" every half second while the script runs. A closed socket is
// opened again after a growing delay; meanwhile the status line is shown
// as stale.
#include <string>

#include "host/layer/unit_root_layout.h"
#include "view.h"

namespace {

// Keeps the page as a template with one marker in it, which ViewPage fills with the unit's key
// GPIOs once and then hands out as the same string. In the browser, connect opens the socket and
// its onmessage sorts what arrives: binary data to showPicture, text to showStatus or onAnswer.
// connected, hasPicture and running are shared by these handlers, and showNote derives from them
// what covers the screen. Input takes the other way, through press, release and sendUp into send,
// which passes text on only while connected is true. onclose resets that state and schedules the
// next connect.
constexpr const char *kPage = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Unit view</title>
<style>
  body { font: 14px/1.4 sans-serif; margin: 16px; background: #f4f4f4; color: #222; }
  h1 { font-size: 16px; margin: 0 0 8px; }
  #unit { display: inline-block; background: #333; padding: 12px; border-radius: 10px; }
  #screenbox { position: relative; width: 640px; height: 480px; background: #000; }
  #screen { display: block; width: 100%; height: 100%; image-rendering: pixelated; }
  #screen.stale { opacity: 0.25; }
  #note { position: absolute; inset: 0; display: flex; align-items: center; justify-content: center;
          color: #fff; font-size: 18px; text-align: center; padding: 20px; }
  #note[hidden] { display: none; }
  #keys { display: flex; margin-top: 10px; }
  .key { width: 128px; height: 44px; margin: 0; border: 2px solid #111; border-radius: 6px; background: #ddd;
         font-size: 14px; touch-action: none; user-select: none; -webkit-user-select: none; cursor: pointer; }
  .key.down { background: #8ab4f8; border-color: #1a5fd0; }
  body.small .key { width: 64px; font-size: 11px; }
  #controls { margin-top: 10px; display: flex; gap: 16px; align-items: center; flex-wrap: wrap; }
  #status { margin-top: 8px; font-family: monospace; white-space: pre-wrap; }
  #status.stale { color: #999; }
  #message { color: #a00; }
  kbd { border: 1px solid #999; border-radius: 3px; padding: 0 4px; background: #fff; }
</style>
</head>
<body>
<h1>Unit view</h1>
<div id="unit">
  <div id="screenbox">
    <img id="screen" alt="the unit's screen">
    <div id="note">waiting for the first picture</div>
  </div>
  <div id="keys"></div>
</div>
<div id="controls">
  <button id="usb" type="button">Insert USB stick</button>
  <label><input id="small" type="checkbox"> 1&times; (pixel for pixel)</label>
  <span id="message"></span>
</div>
<div id="status">status: waiting for the server</div>
<p>Keyboard: <kbd>1</kbd> to <kbd>5</kbd> are the five keys from the left; a key is held while
its key or mouse button is held (the unit's 3&nbsp;s holds work too).</p>
<script>
"use strict";
const KEYS = [/*KEYS*/];
const MIN_PRESS_MS = 100;  // shorter presses the unit's key scan could miss
const img = document.getElementById("screen");
const note = document.getElementById("note");
const statusLine = document.getElementById("status");
const message = document.getElementById("message");
const usbButton = document.getElementById("usb");

// ---- the screen ----
let oldUrl = null, scale = 2;
let running = false, connected = false, hasPicture = false, refusal = "";
let pictureAge = null;  // seconds, from the status

function showNote() {
  let text = "";
  if (!connected) text = refusal !== "" ? refusal + " \u2014 trying again" : "no connection to the view server";
  else if (!hasPicture) text = "waiting for the first picture";
  else if (!running)
    text = "the unit is not running" + (pictureAge === null ? "" : " (no new picture for " + Math.floor(pictureAge) + " s)");
  note.textContent = text;
  note.hidden = text === "";
  img.classList.toggle("stale", text !== "");
}

// the screen at `scale` CSS pixels a pixel of the unit's own picture
function sizeScreen() {
  const w = (img.naturalWidth || 320) * scale, h = (img.naturalHeight || 240) * scale;
  const box = document.getElementById("screenbox");
  box.style.width = w + "px";
  box.style.height = h + "px";
}

// a picture: its number and pan count (two big-endian U32), then the PNG
function showPicture(data) {
  const head = new DataView(data, 0, 8);
  const seq = head.getUint32(0), pans = head.getUint32(4);
  const url = URL.createObjectURL(new Blob([new Uint8Array(data, 8)], { type: "image/png" }));
  const ws = socket;
  img.onload = img.onerror = () => {
    if (oldUrl) URL.revokeObjectURL(oldUrl);
    oldUrl = url;
    sizeScreen();
    if (!hasPicture) { hasPicture = true; showNote(); }
    if (ws === socket) send("shown " + seq);  // the next picture may come
  };
  img.dataset.pans = pans;
  img.src = url;
}

// ---- status ----
let statusText = "", lastSeen = 0;

function showStale() {
  const stale = !connected;
  statusLine.classList.toggle("stale", stale);
  if (statusText === "")
    statusLine.textContent = "status: " + (stale ? "not connected" : "waiting for the server");
  else if (stale)
    statusLine.textContent = statusText + " \u00b7 last seen " + Math.round((Date.now() - lastSeen) / 1000) + " s ago";
  else
    statusLine.textContent = statusText;
}
setInterval(() => { if (!connected) showStale(); }, 1000);

function showStatus(s) {
  running = s.running;
  pictureAge = s.picture_age;
  const parts = [];
  parts.push("key backlight " + s.keyled, "LCD backlight " + s.lcdled,
             "buzzer " + (s.buzzer > 0 ? "on (" + s.buzzer + ")" : "off"));
  const w = s.watchdog;
  if (!w.found) parts.push("watchdog: no record");
  else parts.push("watchdog: " + (w.age === null ? "no keep-alive yet" : "keep-alive " + w.age.toFixed(1) + " s ago") +
                  (w.magic_close ? ", magic close" : ", no magic close"));
  for (const c of s.can)
    parts.push(c.bus + " " + (c.connected ? c.fps + " frames/s" : "no hub"));
  parts.push("USB stick " + (s.usb === null ? "out" : "in (" + s.usb + ")"));
  statusText = parts.join(" \u00b7 ");
  showStale();
  usbButton.textContent = s.usb === null ? "Insert USB stick" : "Remove USB stick";
  usbButton.dataset.state = s.usb === null ? "out" : "in";
  showNote();
}

// ---- the socket ----
const RETRY_FIRST_MS = 250, RETRY_MAX_MS = 4000;
let socket = null, retryMs = RETRY_FIRST_MS;

function send(text) {
  if (socket !== null && connected) { socket.send(text); return true; }
  message.textContent = "not connected to the view server";
  return false;
}

// the script says it runs, every ALIVE_MS: the browser answers the
// server's pings by itself, so the server lets go of the keys of a page
// that says nothing for a while. The word goes round the browser's main
// process (a message to a second channel of this page's own), so a page
// whose browser is stopped says nothing either; a browser without
// BroadcastChannel says it from a plain timer.
const ALIVE_MS = 500;
const aliveId = Math.random().toString(36);
function sayAlive() { if (socket !== null && connected) socket.send("alive"); }
let aliveOut = null, aliveIn = null;
try {
  aliveIn = new BroadcastChannel("alive");
  aliveIn.onmessage = e => { if (e.data === aliveId) sayAlive(); };
  aliveOut = new BroadcastChannel("alive");
} catch (e) {
  aliveOut = null;
}
setInterval(() => { if (aliveOut !== null) aliveOut.postMessage(aliveId); else sayAlive(); }, ALIVE_MS);

function onAnswer(a) {
  message.textContent = a.ok ? "" : a.text;
  if (usbButton.disabled) usbButton.disabled = false;
}

function connect() {
  const ws = new WebSocket("ws://" + location.host + "/socket");
  ws.binaryType = "arraybuffer";
  socket = ws;
  ws.onmessage = e => {
    // live with the first message (a refused socket gets none, only its close)
    if (!connected) { connected = true; refusal = ""; showNote(); showStale(); }
    lastSeen = Date.now();
    retryMs = RETRY_FIRST_MS;  // a served page: the next loss is retried soon
    if (typeof e.data !== "string") { showPicture(e.data); return; }
    const m = JSON.parse(e.data);
    if (m.kind === "status") showStatus(m.status);
    else if (m.kind === "answer") onAnswer(m);
  };
  ws.onclose = e => {
    if (socket !== ws) return;
    socket = null;
    connected = false;
    refusal = e.code === 1013 ? e.reason : "";
    // the server let go of this page's keys
    KEYS.forEach((g, i) => { pressedAt.delete(i); buttons[i].classList.remove("down"); });
    usbButton.disabled = false;
    showNote();
    showStale();
    setTimeout(connect, retryMs);
    retryMs = Math.min(retryMs * 2, RETRY_MAX_MS);
  };
}

// ---- keys ----
const buttons = [];
const pressedAt = new Map();  // index -> time of its press
const pendingUp = new Map();  // index -> timer of a release held back

function sendUp(i) {
  pendingUp.delete(i);
  send("key " + KEYS[i] + " up");
}

function press(i) {
  if (pressedAt.has(i)) return;
  if (pendingUp.has(i)) { clearTimeout(pendingUp.get(i)); sendUp(i); }
  pressedAt.set(i, performance.now());
  buttons[i].classList.add("down");
  send("key " + KEYS[i] + " down");
}

function release(i) {
  if (!pressedAt.has(i)) return;
  const held = performance.now() - pressedAt.get(i);
  pressedAt.delete(i);
  buttons[i].classList.remove("down");
  pendingUp.set(i, setTimeout(() => sendUp(i), Math.max(0, MIN_PRESS_MS - held)));
}

KEYS.forEach((gpio, i) => {
  const b = document.createElement("button");
  b.type = "button";
  b.className = "key";
  b.textContent = (i + 1) + " \u00b7 GPIO " + gpio;
  b.title = "key " + (i + 1) + " (GPIO " + gpio + "); keyboard " + (i + 1);
  b.addEventListener("pointerdown", e => {
    if (e.button !== 0) return;
    e.preventDefault();
    b.setPointerCapture(e.pointerId);
    press(i);
  });
  for (const type of ["pointerup", "pointercancel", "lostpointercapture"])
    b.addEventListener(type, () => release(i));
  b.addEventListener("contextmenu", e => e.preventDefault());
  b.addEventListener("keydown", e => { if (e.key === " " || e.key === "Enter") e.preventDefault(); });
  buttons.push(b);
  document.getElementById("keys").appendChild(b);
});

function keyIndex(e) {
  if (e.ctrlKey || e.altKey || e.metaKey) return -1;
  const n = "12345".indexOf(e.key);
  return n >= 0 && n < KEYS.length ? n : -1;
}
window.addEventListener("keydown", e => {
  const i = keyIndex(e);
  if (i < 0) return;
  e.preventDefault();
  if (!e.repeat) press(i);
});
window.addEventListener("keyup", e => {
  const i = keyIndex(e);
  if (i >= 0) { e.preventDefault(); release(i); }
});
// a key never stays pressed behind the user's back; a page that goes or
// is hidden lets go at once
window.addEventListener("blur", () => KEYS.forEach((g, i) => release(i)));
function releaseAll() {
  KEYS.forEach((g, i) => {
    release(i);
    if (pendingUp.has(i)) { clearTimeout(pendingUp.get(i)); sendUp(i); }
  });
}
window.addEventListener("pagehide", releaseAll);
document.addEventListener("visibilitychange", () => { if (document.hidden) releaseAll(); });

// ---- the stick and the size ----
usbButton.addEventListener("click", () => {
  if (send(usbButton.dataset.state === "in" ? "usb remove" : "usb insert"))
    usbButton.disabled = true;  // until its answer
});
const small = document.getElementById("small");
small.addEventListener("change", () => {
  document.body.classList.toggle("small", small.checked);
  scale = small.checked ? 1 : 2;
  sizeScreen();
});

connect();
</script>
</body>
</html>
)PAGE";

}  // namespace

// Returns a reference to one string shared by all callers, not a copy. OnRequest gives its bytes
// to libmicrohttpd as MHD_RESPMEM_PERSISTENT, which means the library reads them in place while it
// sends. The string must therefore keep its address and content as long as a response may be using
// it; returning by value or rebuilding the page per call would leave such a response with dangling
// memory.
const std::string &ViewPage(void)
{
    // The lambda is run by the first call only. C++ makes the initialization of a local static
    // thread-safe, so when several server threads ask for the page at once, one builds it and the
    // others wait for the finished string. Should the lambda throw, the static counts as
    // uninitialized and the next call tries again.
    static const std::string page = [] {
        std::string keys;
        // The order of UNIT_KEY_GPIOS matters: the script makes its buttons from left to right in
        // this order and labels them from 1, and keyIndex maps the keyboard digits the same way.
        // GPIOs 7, 8, 9 would give "7, 8, 9", with digit 2 pressing the second button and sending
        // "key 8 down", so the GPIO goes to the server and not the index. keyIndex knows the
        // digits 1 to 5 only; a sixth entry would get a button but no keyboard key.
        for (int gpio : UNIT_KEY_GPIOS)
            keys += (keys.empty() ? "" : ", ") + std::to_string(gpio);
        // A working copy, as the literal itself is constant. The conversion from a C string stops
        // at the first NUL, so the page text must not contain one.
        std::string p = kPage;
        // Must match the marker in kPage character for character, and only its first occurrence is
        // replaced, so the text may not use it earlier, for instance in a script comment. Being a
        // JavaScript comment inside the brackets, it leaves the template valid script even before
        // it is filled in.
        const std::string mark = "/*KEYS*/";
        p.replace(p.find(mark), mark.size(), keys);
        return p;
    }();
    // Valid until static objects are destroyed at program exit, so callers may keep the reference
    // between requests.
    return page;
}
