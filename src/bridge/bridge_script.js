// The bridge: installed by the host in the page's own top document before any of the page's
// scripts, as a plain script. It defines `hostBridge`, whose `invoke` carries a host call to the
// host and settles with its answer. As it installs the script, the host puts this run's invoke
// key, the command endpoint and the name of the web-process extension's function where the
// placeholders between at signs stand.
(() => {
  // Everything the bridge uses is taken here, before any page script runs, and called only
  // through these references: a page script that replaces window.fetch, Headers, JSON or a
  // prototype method afterwards never sees the key or the arguments.
  const invokeKey = "@KEY@";
  const endpoint = "@ENDPOINT@";
  // The web-process extension's way into the host, where the web process loaded it. It is taken
  // off the global object here, so that no other script can reach it.
  const hostCallName = "@FUNCTION@";
  const hostCall = typeof window[hostCallName] === "function" ? window[hostCallName] : undefined;
  delete window[hostCallName];
  const call = Function.prototype.call.bind(Function.prototype.call);
  const fetch = window.fetch.bind(window);
  const Headers = window.Headers;
  const setHeader = Headers.prototype.set;
  const forEachHeader = Headers.prototype.forEach;
  const responseOk = Object.getOwnPropertyDescriptor(Response.prototype, "ok").get;
  const responseHeaders = Object.getOwnPropertyDescriptor(Response.prototype, "headers").get;
  const responseText = Response.prototype.text;
  const responseBytes = Response.prototype.arrayBuffer;
  const getHeader = Headers.prototype.get;
  const startsWith = String.prototype.startsWith;
  const PromiseType = Promise;
  const then = Promise.prototype.then;
  const TypeErrorType = TypeError;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const encodeComponent = encodeURIComponent;
  const ArrayBufferType = ArrayBuffer;
  const isView = ArrayBuffer.isView;
  const isArray = Array.isArray;
  const objectKeys = Object.keys;
  const fromEntries = Object.fromEntries;
  const arrayFrom = Array.from;
  const Bytes = Uint8Array;
  const MapType = Map;
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const mapSize = Object.getOwnPropertyDescriptor(Map.prototype, "size").get;
  const DataViewType = DataView;
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;
  const bufferOf = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Uint8Array.prototype), "buffer").get;
  const offsetOf = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Uint8Array.prototype), "byteOffset").get;
  const lengthOf = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Uint8Array.prototype), "byteLength").get;
  const viewBuffer = Object.getOwnPropertyDescriptor(DataView.prototype, "buffer").get;
  const viewOffset = Object.getOwnPropertyDescriptor(DataView.prototype, "byteOffset").get;
  const viewLength = Object.getOwnPropertyDescriptor(DataView.prototype, "byteLength").get;

  const isBytes = (value) => value instanceof ArrayBufferType || isView(value);
  const bytesOf = (view) =>
    view instanceof DataViewType
      ? new Bytes(call(viewBuffer, view), call(viewOffset, view), call(viewLength, view))
      : new Bytes(call(bufferOf, view), call(offsetOf, view), call(lengthOf, view));
  // Maps travel as objects and byte buffers nested in arguments as arrays of numbers.
  const toWire = (_key, value) => {
    if (value instanceof MapType) return fromEntries(value);
    if (value instanceof ArrayBufferType) return arrayFrom(new Bytes(value));
    if (isView(value) && !(value instanceof DataViewType)) return arrayFrom(bytesOf(value));
    return value;
  };
  // Whether JSON.stringify writes the value as the host reads it without the replacer above,
  // which costs a call for every value: no map, no bytes and no toJSON (which may answer either)
  // anywhere in it. Past 32 levels the replacer is used rather than looking further.
  const plainJson = (value, depth) => {
    if (value === null || typeof value !== "object") return true;
    if (depth > 32 || value instanceof MapType || isBytes(value) || typeof value.toJSON === "function") return false;
    if (isArray(value)) {
      for (let i = 0; i < value.length; i++) if (!plainJson(value[i], depth + 1)) return false;
      return true;
    }
    const keys = objectKeys(value);
    for (let i = 0; i < keys.length; i++) if (!plainJson(value[keys[i]], depth + 1)) return false;
    return true;
  };
  const jsonText = (args) => {
    const value = args === undefined ? {} : args;
    return plainJson(value, 0) ? stringify(value) : stringify(value, toWire);
  };
  // Each command's address, encoded once: a page calls a handful of commands many times.
  const addresses = new MapType();
  const addressOf = (command) => {
    let address = call(mapGet, addresses, command);
    if (address === undefined) {
      address = encodeComponent(command);
      if (call(mapSize, addresses) < 256) call(mapSet, addresses, command, address);
    }
    return address;
  };

  function invokeThroughExtension(command, args, options) {
    const address = addressOf(command);
    let headers = null;
    if (options && options.headers) {
      // Read through a Headers object, which checks names and values as a fetch does.
      headers = [];
      call(forEachHeader, new Headers(options.headers), (value, name) => {
        defineProperty(headers, headers.length, { value: name, writable: true, enumerable: true, configurable: true });
        defineProperty(headers, headers.length, { value, writable: true, enumerable: true, configurable: true });
      });
    }
    const rawBytes = isBytes(args);
    const body = !rawBytes ? jsonText(args) : isView(args) ? bytesOf(args) : args;
    return new PromiseType((resolve, reject) => {
      hostCall(address, headers, body, rawBytes, (ok, kind, value) => {
        // Kinds: 0 JSON text, 1 an ArrayBuffer, 2 a text as it is, 3 a call the host dropped.
        if (kind === 3) {
          reject(new TypeErrorType("Load failed"));
          return;
        }
        let answer = value;
        if (kind === 0) {
          try {
            answer = parse(value);
          } catch (error) {
            reject(error);
            return;
          }
        }
        if (ok) resolve(answer);
        else reject(answer);
      });
    });
  }

  function invokeThroughFetch(command, args, options) {
    const address = addressOf(command);
    const headers = new Headers(options && options.headers ? options.headers : undefined);
    call(setHeader, headers, "Qvx-Invoke-Key", invokeKey);
    let body;
    if (isBytes(args)) {
      call(setHeader, headers, "Content-Type", "application/octet-stream");
      body = args;
    } else {
      call(setHeader, headers, "Content-Type", "application/json");
      body = jsonText(args);
    }
    // No prototype: fetch reads members it is not given, and a getter a page script put on
    // Object.prototype would receive the request's headers.
    const sent = fetch(endpoint + address, { __proto__: null, method: "POST", headers, body });
    return call(then, sent, (response) => {
      const type = call(getHeader, call(responseHeaders, response), "Content-Type") || "";
      const ok = call(responseOk, response);
      const read = call(startsWith, type, "application/octet-stream")
        ? call(responseBytes, response)
        : call(then, call(responseText, response), parse);
      return call(then, read, (value) => {
        if (ok) return value;
        throw value;
      });
    });
  }

  const send = hostCall ? invokeThroughExtension : invokeThroughFetch;
  // A call that cannot even be sent rejects like one the host refused, never throws: arguments
  // JSON cannot write (a BigInt, a cycle, a toJSON that throws), a command key with half of a
  // surrogate pair, which encodeURIComponent refuses, or a header Headers refuses. A caller's
  // one catch then sees every failure, whatever the caller forgot to await.
  const invoke = (command, args, options) => {
    try {
      return send(command, args, options);
    } catch (error) {
      return new PromiseType((_resolve, reject) => reject(error));
    }
  };
  defineProperty(window, "hostBridge", {
    // No options object of the bridge's own: reading `headers` off an empty object would reach a
    // getter a page script put on Object.prototype.
    value: freeze({ invoke: (command, args = {}, options = undefined) => invoke(command, args, options) }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
