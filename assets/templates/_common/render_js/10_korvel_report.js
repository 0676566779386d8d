// Helpers shared by Korvel's report templates: texts in both languages, number and date
// formatting by the render's l10n, and reading records through the report server.
var korvelReport = (function () {
  var texts = {
    fa: {
      chequeGroup: 'گزارش گروه چک', chequeGroupList: 'گزارش گروه‌های چک', invoiceGroup: 'گزارش گروه فاکتور',
      invoiceGroupList: 'گزارش گروه‌های فاکتور', settlement: 'گزارش تسویه', row: 'ردیف', amount: 'مبلغ', date: 'تاریخ',
      description: 'توضیحات', raasDate: 'تاریخ راس', dayCount: 'تعداد روز', total: 'جمع کل', count: 'تعداد',
      name: 'نام گروه', payee: 'طرف حساب', interest: 'سود', interestPercent: 'درصد سود ماهانه', totalWithInterest: 'جمع با سود',
      term: 'مدت تسویه', days: 'روز', months: 'ماه', noRaas: 'بدون راس', printedAt: 'تاریخ چاپ', tel: 'تلفن',
      address: 'آدرس', chequeSide: 'گروه چک', invoiceSide: 'گروه فاکتور', dayDifference: 'اختلاف روز',
      interestRate: 'نرخ سود ماهانه', groups: 'گروه‌ها', noRecords: 'رکوردی برای چاپ نیست', inactive: 'غیرفعال'
    },
    en: {
      chequeGroup: 'Cheque group report', chequeGroupList: 'Cheque groups report', invoiceGroup: 'Invoice group report',
      invoiceGroupList: 'Invoice groups report', settlement: 'Settlement report', row: 'Row', amount: 'Amount', date: 'Date',
      description: 'Description', raasDate: 'Raas date', dayCount: 'Days', total: 'Total', count: 'Count',
      name: 'Group name', payee: 'Payee', interest: 'Interest', interestPercent: 'Monthly interest %', totalWithInterest: 'Total with interest',
      term: 'Settlement term', days: 'days', months: 'months', noRaas: 'No raas', printedAt: 'Printed', tel: 'Tel',
      address: 'Address', chequeSide: 'Cheque group', invoiceSide: 'Invoice group', dayDifference: 'Day difference',
      interestRate: 'Monthly interest rate', groups: 'Groups', noRecords: 'Nothing to print', inactive: 'inactive'
    }
  };
  function lang(meta) { return meta && meta.l10n && meta.l10n.locale === 'fa' ? 'fa' : 'en'; }
  function t(meta, key) { return texts[lang(meta)][key] || texts.en[key] || key; }
  var localDigits = ['۰', '۱', '۲', '۳', '۴', '۵', '۶', '۷', '۸', '۹'];
  // Character by character: a report of thousands of groups sets over a hundred thousand numbers,
  // and a replace that called back for every digit took twice as long.
  function digits(meta, s) {
    s = String(s);
    if (meta.l10n.numerals !== 'local') return s;
    var out = '';
    for (var i = 0; i < s.length; i++) {
      var d = s.charCodeAt(i) - 48;
      out += d >= 0 && d <= 9 ? localDigits[d] : s.charAt(i);
    }
    return out;
  }
  function money(meta, v) {
    if (v === null || v === undefined || isNaN(Number(v))) return '-';
    var n = Math.trunc(Number(v));
    var s = String(Math.abs(n)).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
    return digits(meta, (n < 0 ? '-' : '') + s);
  }
  function number(meta, v) {
    if (v === null || v === undefined || isNaN(Number(v))) return '-';
    return digits(meta, String(Math.round(Number(v) * 100) / 100));
  }
  function pad(n) { return (n < 10 ? '0' : '') + n; }
  var persianFormat = null;
  // A render prints the same days again and again: each day's text is made once.
  var dateTexts = {};
  function date(meta, ms) {
    if (ms === null || ms === undefined || Number(ms) === 0) return '-';
    var key = meta.l10n.calendar + '|' + meta.l10n.numerals + '|' + Number(ms);
    var known = dateTexts[key];
    if (known !== undefined) return known;
    return (dateTexts[key] = dateText(meta, Number(ms)));
  }
  function dateText(meta, ms) {
    var d = new Date(ms);
    if (meta.l10n.calendar === 'jalali') {
      // One formatter for the whole render: making one is far dearer than using it.
      persianFormat = persianFormat || new Intl.DateTimeFormat('en-US-u-ca-persian-nu-latn', { year: 'numeric', month: 'numeric', day: 'numeric' });
      var parts = persianFormat.formatToParts(d);
      var p = {};
      parts.forEach(function (x) { p[x.type] = x.value; });
      return digits(meta, parseInt(p.year, 10) + '/' + pad(parseInt(p.month, 10)) + '/' + pad(parseInt(p.day, 10)));
    }
    return digits(meta, d.getFullYear() + '/' + pad(d.getMonth() + 1) + '/' + pad(d.getDate()));
  }
  function now(meta, config) {
    var d = new Date(), out = [];
    if (config.has_date) out.push(date(meta, d.getTime()));
    if (config.has_time) out.push(digits(meta, pad(d.getHours()) + ':' + pad(d.getMinutes())));
    return out.join(' ');
  }
  // One statement through the report server; `params` are bound to its "?" in order.
  async function query(meta, sql, params) {
    var r = await fetch(meta.api_server_url + '/api/sql-query', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Report-Token': meta.access_token },
      body: JSON.stringify(params ? { query: sql, params: params } : { query: sql })
    });
    var j = JSON.parse(await r.text());
    if (j.status !== 0) throw new Error('Report query failed: ' + (j.message || r.status));
    return j.result;
  }
  // The selection's ids go to the server as bound values, never inside the SQL text, as many per
  // statement as a statement takes: one request per table for any selection a report can print.
  var idsPerQuery = 30000;
  function placeholders(n) { return '(' + new Array(n + 1).join(',?').slice(1) + ')'; }
  async function byIds(meta, sql, ids) {
    if (ids.length <= idsPerQuery) return query(meta, sql.replace('(?)', placeholders(ids.length)), ids);
    var out = [];
    for (var i = 0; i < ids.length; i += idsPerQuery) {
      var part = ids.slice(i, i + idsPerQuery);
      out = out.concat(await query(meta, sql.replace('(?)', placeholders(part.length)), part));
    }
    return out;
  }
  function distinct(ids) {
    var seen = {}, out = [];
    ids.forEach(function (id) { id = String(id); if (!seen['$' + id]) { seen['$' + id] = true; out.push(id); } });
    return out;
  }
  function inOrder(ids, rows) {
    var byId = {};
    rows.forEach(function (r) { byId['$' + r.uuid] = r; });
    return ids.map(function (id) { return byId['$' + id]; }).filter(function (r) { return !!r; });
  }
  // The rows of each group, in the order the query gave them (dated, then as created).
  function attachRows(groups, rows, parentColumn) {
    var byGroup = {};
    rows.forEach(function (r) { var k = '$' + r[parentColumn]; (byGroup[k] = byGroup[k] || []).push(r); });
    groups.forEach(function (g) { g.rows = byGroup['$' + g.uuid] || []; });
    return groups;
  }
  async function groupsWithRows(meta, ids, groupSql, rowSql, parentColumn) {
    if (!ids || !ids.length) return [];
    var unique = distinct(ids);
    var groups = await byIds(meta, groupSql, unique);
    var rows = await byIds(meta, rowSql, unique);
    return attachRows(inOrder(ids.map(String), groups), rows, parentColumn);
  }
  function chequeGroups(meta, ids) {
    return groupsWithRows(meta, ids,
      'SELECT uuid, name, payee, interest_percent, description, uuid AS _raasCheck FROM CheckGroups WHERE is_deleted = 0 AND uuid IN (?)',
      'SELECT check_group_id, price, date, description, is_active FROM CheckDetails WHERE is_deleted = 0 AND check_group_id IN (?) ORDER BY date, created_at',
      'check_group_id');
  }
  function invoiceGroups(meta, ids) {
    return groupsWithRows(meta, ids,
      'SELECT uuid, name, payee, description, uuid AS _raasInvoice FROM InvoiceGroups WHERE is_deleted = 0 AND uuid IN (?)',
      'SELECT invoice_group_id, price, date, settlement_duration, settlement_type, description, is_active FROM InvoiceDetails WHERE is_deleted = 0 AND invoice_group_id IN (?) ORDER BY date, created_at',
      'invoice_group_id');
  }
  function esc(s) {
    return String(s === null || s === undefined ? '' : s).replace(/[&<>"']/g, function (c) {
      return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c];
    });
  }
  // Labels of the profile's lines come from the application's catalogue in the interface
  // language ("_meta.labels"); the table above stands in for a render without them.
  function label(meta, key, fallback) { return (meta.labels && meta.labels[key]) || t(meta, fallback || key); }
  var paymentLabels = {
    card_number: ['شماره کارت', 'Card number'], account_number: ['شماره حساب', 'Account number'],
    sheba_number: ['شماره شبا', 'Sheba number']
  };
  // A stored payment line that begins with its own label in either language (the sample lines
  // do, in Persian) is printed with the label of the interface language; any other text as it is.
  // The number after a label is set left to right on its own: after Persian letters the bidi
  // rules would otherwise reverse the order of its groups (5555-6666-7777-8888).
  function paymentLine(meta, key, line) {
    var text = String(line || '');
    var known = paymentLabels[key].concat(meta.labels && meta.labels[key] ? [meta.labels[key]] : []);
    var m = text.match(/^\s*([^:：]*?)\s*[:：]\s*/);
    for (var i = 0; m && i < known.length; i++)
      if (m[1].toLowerCase() === known[i].toLowerCase())
        return esc(label(meta, key)) + ': <bdi dir="ltr">' + esc(text.slice(m[0].length)) + '</bdi>';
    return esc(text);
  }
  function picture(meta, key, cls) {
    var src = meta.profile_images && meta.profile_images[key];
    if (!src) return '';
    return '<img class="' + cls + '" src="' + esc(src) + '" alt="' + esc(label(meta, key)) + '">';
  }
  // The header every report shares: logo, title and the profile's header text, then telephone
  // and print time.
  function header(meta, config, title) {
    var p = (config.profiles && config.profiles[0]) || {};
    var out = '<header class="report"><div class="brand">' + picture(meta, 'logo', 'profile-logo') + '<div>';
    out += '<h1>' + esc(title) + '</h1>';
    if (p.header) out += '<div class="business">' + esc(p.header) + '</div>';
    out += '</div></div><div class="business">';
    if (p.tel) out += '<div>' + esc(label(meta, 'tel')) + ': <bdi dir="ltr">' + esc(p.tel) + '</bdi></div>';
    if (config.has_date || config.has_time) out += '<div>' + esc(t(meta, 'printedAt')) + ': ' + esc(now(meta, config)) + '</div>';
    return out + '</div></header>';
  }
  // The footer: address, payment lines and closing text, with the stamp and the signature.
  function footer(meta, config) {
    var p = (config.profiles && config.profiles[0]) || {};
    var out = '<footer class="report"><div class="profile-lines">';
    if (p.address) out += '<div>' + esc(label(meta, 'address')) + ': ' + esc(p.address) + '</div>';
    var pay = p.payment || {};
    [['card_number', pay.line1], ['account_number', pay.line2], ['sheba_number', pay.line3]].forEach(function (l) {
      if (l[1]) out += '<div class="payment-line">' + paymentLine(meta, l[0], l[1]) + '</div>';
    });
    if (p.footer) out += '<div>' + esc(p.footer) + '</div>';
    out += '</div>';
    var marks = picture(meta, 'stamp', 'profile-stamp') + picture(meta, 'signature', 'profile-signature');
    if (marks) out += '<div class="profile-marks">' + marks + '</div>';
    return out + '</footer>';
  }
  return { t: t, digits: digits, money: money, number: number, date: date, now: now, query: query,
           chequeGroups: chequeGroups, invoiceGroups: invoiceGroups, esc: esc, lang: lang,
           label: label, paymentLine: paymentLine, header: header, footer: footer };
})();
