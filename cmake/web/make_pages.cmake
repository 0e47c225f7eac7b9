# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the two pages from web/wortfalke.html: one that loads its style, page script and program
# from files beside it, and one with all of them inlined (the wasm inside the program's script),
# which works when opened from a file or a stick.
file(READ ${ROOT}/web/wortfalke.html page)
file(READ ${ROOT}/web/wortfalke.css css)
file(READ ${ROOT}/web/wortfalke_page.js page_js)
file(READ ${SINGLE} program)

set(online "${page}")
string(REPLACE "<!--STYLE-->" "<link rel=\"stylesheet\" href=\"wortfalke.css\">" online "${online}")
string(REPLACE "<!--SCRIPTS-->" "<script src=\"wortfalke_page.js\"></script>\n<script src=\"wortfalke.js\"></script>"
       online "${online}")
file(WRITE ${SITE}/wortfalke.html "${online}")
configure_file(${ROOT}/web/wortfalke.css ${SITE}/wortfalke.css COPYONLY)
configure_file(${ROOT}/web/wortfalke_page.js ${SITE}/wortfalke_page.js COPYONLY)

# A "</script" inside an inlined script would end it early.
string(REPLACE "</script" "<\\/script" program "${program}")
string(REPLACE "</script" "<\\/script" page_js "${page_js}")
set(offline "${page}")
string(REPLACE "<!--STYLE-->" "<style>\n${css}</style>" offline "${offline}")
string(REPLACE "<!--SCRIPTS-->" "<script>\n${page_js}</script>\n<script>\n${program}</script>" offline "${offline}")
file(WRITE ${SITE}/wortfalke-offline.html "${offline}")
