// The page's side of the host bridge: window.quex.invoke(command, args) and
// window.quex.on(event, handler). Injected by the host at document start, only into its own page.
(() => {
  "use strict";
  if (window.quex || !window.webkit || !window.webkit.messageHandlers ||
      !window.webkit.messageHandlers.quex) {
    return;
  }
  // The host answers only messages that carry this value, which the host writes into this script
  // for the top frame alone: a child frame's own handler object cannot reach the host.
  const seal = "@QUEX_BRIDGE_SEAL@";
  // Whether the command line named something to open, so that the page shows no home screen first.
  const startsWithDocument = "@QUEX_START_DOCUMENT@" === "true";
  const channel = window.webkit.messageHandlers.quex;
  const post = channel.postMessage.bind(channel);
  const listeners = new Map();

  // Errors reach the page as their text alone, the way commands report them.
  const errorText = (e) =>
    typeof e === "string" ? e : e && typeof e.message === "string" ? e.message : String(e);

  function invoke(command, args) {
    let message;
    try {
      message = { command: String(command), args: args === undefined ? {} : args, seal };
      // Results arrive as JSON text.
      return post(message)
        .then((text) => (typeof text === "string" ? JSON.parse(text) : text))
        .catch((e) => { throw errorText(e); });
    } catch (e) {
      return Promise.reject(errorText(e));
    }
  }

  function on(event, handler) {
    if (typeof handler !== "function") throw new TypeError("handler must be a function");
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    const set = listeners.get(name);
    const entry = (payload) => handler(payload);
    set.add(entry);
    return () => { set.delete(entry); };
  }

  // The host calls this with the event name and the payload as JSON text.
  function emit(name, payloadJson) {
    const set = listeners.get(String(name));
    if (!set) return;
    let payload;
    try {
      payload = JSON.parse(payloadJson);
    } catch (e) {
      return;
    }
    for (const handler of [...set]) {
      try {
        handler(payload);
      } catch (e) {
        console.error("[QUEX] event handler failed:", e);
      }
    }
  }

  // "[QUEX] …" console lines go to the host's log (its standard output, where tests read them)
  // instead of the console: WebKit copies the console to standard error, and the line would
  // come twice. Every other console line stays on the console.
  const consoleChannel = window.webkit.messageHandlers.quexConsole;
  if (consoleChannel) {
    for (const level of ["log", "info", "warn", "error"]) {
      const original = console[level].bind(console);
      console[level] = (...args) => {
        if (typeof args[0] === "string" && args[0].startsWith("[QUEX]")) {
          try {
            const line = args.map((a) => (typeof a === "string" ? a : String(a))).join(" ");
            consoleChannel.postMessage({ line, seal });
            return;
          } catch (e) {
            // the host is going away: the console keeps the line
          }
        }
        original(...args);
      };
    }
  }

  Object.defineProperty(window, "__quexEmit", { value: emit, writable: false, configurable: false });
  Object.defineProperty(window, "quex", {
    value: Object.freeze({ invoke, on, startsWithDocument }),
    writable: false,
    configurable: false,
    enumerable: true,
  });
})();
