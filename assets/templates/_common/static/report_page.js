// In the preview page: printing and the exports the application asks for. Produced files go
// back to the application through the web channel's "downloadFile".
(function () {
  window.debugPrint = function () { window.print(); };
  function toBase64(text) {
    var bytes = new TextEncoder().encode(text), bin = '';
    for (var i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(bin);
  }
  function csvCell(s) { s = String(s).replace(/\s+/g, ' ').trim(); return /[",\n]/.test(s) ? '"' + s.replace(/"/g, '""') + '"' : s; }
  function tableCsv() {
    var lines = [];
    document.querySelectorAll('table').forEach(function (table) {
      table.querySelectorAll('tr').forEach(function (tr) {
        var cells = [];
        tr.querySelectorAll('th,td').forEach(function (c) { cells.push(csvCell(c.textContent)); });
        lines.push(cells.join(','));
      });
      lines.push('');
    });
    return '\ufeff' + lines.join('\r\n');
  }
  function send(payload) {
    if (window.korvelBridge) { window.korvelBridge.downloadFile(payload); return true; }
    if (window.qt && window.qt.webChannelTransport && window.QWebChannel) {
      new QWebChannel(window.qt.webChannelTransport, function (channel) {
        window.korvelBridge = channel.objects.korvelBridge;
        window.korvelBridge.downloadFile(payload);
      });
      return true;
    }
    return false;
  }
  window.exportTo = function (key, fileName) {
    var name = fileName || 'report';
    if (key === 'csv')
      return send({ base64: toBase64(tableCsv()), filename: name + '.csv', mimeType: 'text/csv' });
    return send({ base64: toBase64('<!DOCTYPE html>\n' + document.documentElement.outerHTML), filename: name + '.html', mimeType: 'text/html' });
  };
})();
