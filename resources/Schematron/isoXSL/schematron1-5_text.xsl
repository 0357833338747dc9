<?xml version="1.0" encoding="UTF-8"?>
<!--
  Compiles a Schematron 1.5 schema (namespace http://www.ascc.net/xml/schematron)
  into a validating stylesheet that writes one line of text per finding:
  "<message> [<location>]".
-->
<xsl:stylesheet version="2.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="quorri_schematron_compile.xsl"/>
  <xsl:param name="output-form" select="'text'"/>
</xsl:stylesheet>
