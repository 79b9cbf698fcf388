  function call(cmd, args = {}) {
    try {
      return Promise.resolve(bridge.invoke(cmd, args));
    } catch (e) {
      return Promise.reject(e);
    }
  }
  function errorText(e) {
    if (typeof e === "string") return e;
    if (e && typeof e.message === "string") return e.message;
    return String(e);
  }
